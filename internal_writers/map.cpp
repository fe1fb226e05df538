#include "internal_writers/map.h"

#include <memory>

#include <re2/re2.h>

#include "base/regexp.h"
#include "internal_writers/archives.h"
#include "internal_writers/fallback.h"
#include "internal_writers/highlight.h"

namespace murvex {

const PreviewWriter emptyWriter = [](FdWriter&) { return Status::Ok(); };

const WriterTable& internalWritersRegexMap() {
  static const WriterTable table = {
      {"text/*", NewHighlightWriter},
      {"application/json", NewHighlightWriter},
      {"application/zip", NewArchiveLister},     {"application/x-rar-compressed", NewArchiveLister},
      {"application/x-tar", NewArchiveLister},   {"application/x-xz", NewArchiveLister},
      {"application/x-bzip2", NewArchiveLister}, {"application/gzip", NewArchiveLister},
      {"application/x-lz4", NewArchiveLister},   {"application/x-snappy-framed", NewArchiveLister},
      {"application/x-zstd", NewArchiveLister},
  };
  return table;
}

Result<PreviewWriter> MatchInternalWriter(std::string_view magic_db, std::string_view mime_type,
                                          std::string_view file_path) {
  return MatchWriterIn(internalWritersRegexMap(), magic_db, mime_type, file_path);
}

Result<PreviewWriter> MatchWriterIn(const WriterTable& table, std::string_view magic_db,
                                    std::string_view mime_type, std::string_view file_path) {
  // Compiled per dispatch: a run dispatches once, and only the rows visited
  // before the match are ever compiled.
  for (const auto& [pattern, construct] : table) {
    Result<std::unique_ptr<RE2>> re = CompilePattern(pattern);
    if (!re.ok()) return re.status();
    if (!SearchPattern(*re.value(), mime_type)) continue;
    // The first match decides, even when its constructor fails.
    return construct(magic_db, mime_type, file_path);
  }
  return NewFallbackWriter(magic_db, mime_type, file_path);
}

}  // namespace murvex
