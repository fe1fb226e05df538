#include "internal_writers/map.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <re2/re2.h>

#include "base/regexp.h"
#include "internal_writers/archive_kinds.h"
#include "internal_writers/archives.h"
#include "internal_writers/fallback.h"
#include "internal_writers/highlight.h"
#include "mimedetect/mimedetect.h"

namespace murvex {
namespace {

// Letters, digits, "/", "-" and "_": characters that stand for themselves in
// an RE2 pattern, wherever they are.
bool IsPlain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
         c == '-' || c == '_';
}

// The text whose presence anywhere decides a search for pattern, where there
// is one: a pattern of plain characters is that text; one that ends in a
// plain character and "*" (the table's "text/*") is the text before those
// two, since the star also matches none.
std::optional<std::string_view> LiteralCore(std::string_view pattern) {
  if (pattern.size() >= 2 && pattern.back() == '*' && IsPlain(pattern[pattern.size() - 2])) {
    pattern.remove_suffix(2);
  } else if (pattern.empty()) {
    return std::nullopt;
  }
  if (!std::all_of(pattern.begin(), pattern.end(), IsPlain)) return std::nullopt;
  return pattern;
}

}  // namespace

const PreviewWriter emptyWriter = [](FdWriter&) { return Status::Ok(); };

const WriterTable& internalWritersRegexMap() {
  // Built from its rows in one go, in this order, as an initializer list
  // would build it: the order the map then visits them in follows from it.
  static const WriterTable table = [] {
    std::vector<WriterTable::value_type> rows = {
        {"text/*", NewHighlightWriter},
        {"application/json", NewHighlightWriter},
    };
    for (const ArchiveKind& kind : ArchiveKinds()) rows.emplace_back(kind.mime, NewArchiveLister);
    return WriterTable(rows.begin(), rows.end());
  }();
  return table;
}

Result<PreviewWriter> MatchInternalWriter(std::string_view magic_db, std::string_view mime_type,
                                          std::string_view file_path) {
  return MatchWriterIn(internalWritersRegexMap(), magic_db, mime_type, file_path);
}

Result<PreviewWriter> MatchWriterIn(const WriterTable& table, std::string_view magic_db,
                                    std::string_view mime_type, std::string_view file_path) {
  // Patterns are tried per dispatch: a run dispatches once. A pattern with a
  // literal core is decided by a substring search without compiling it; so
  // a type no row matches (every image, say) compiles nothing, and RE2's code
  // is not even paged in.
  for (const auto& [pattern, construct] : table) {
    if (const std::optional<std::string_view> core = LiteralCore(pattern)) {
      if (mime_type.find(*core) == std::string_view::npos) continue;
    } else {
      Result<std::unique_ptr<RE2>> re = CompilePattern(pattern);
      if (!re.ok()) return re.status();
      if (!SearchPattern(*re.value(), mime_type)) continue;
    }
    // The first match decides, even when its constructor fails. Only the
    // description needs the MIME detector's database again.
    mimedetect::ForgetDatabase();
    return construct(magic_db, mime_type, file_path);
  }
  return NewFallbackWriter(magic_db, mime_type, file_path);
}

}  // namespace murvex
