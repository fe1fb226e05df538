/*
 * Builds a writer that prints a file as styled tokens. The lexer is picked from the path, the
 * opened source moves into the token stream, and read or lexer errors return before either
 * environment variable is consulted. The returned closure holds the formatter, style and tokens,
 * and formatting starts only when it is called.
 */
#include "internal_writers/highlight.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "diaglog/diaglog.h"
#include "syntax/format/formatter.h"
#include "syntax/format/styles.h"
#include "syntax/lexer.h"
#include "syntax/text_source.h"
#include "syntax/tokenise.h"

namespace murvex {
namespace {

using diaglog::Level;

// An empty variable counts as unset.
std::string_view Env(const char* name) {
  // The view points into the environment's own storage, so use it before anything changes the
  // variable.
  const char* v = std::getenv(name);
  return v == nullptr ? std::string_view() : std::string_view(v);
}

syntax::FormatFunc ChooseFormatter() {
  const std::string_view name = Env("MURVEX_HIGHLIGHT_FORMATTER");
  if (name.empty()) return syntax::FindFormatter("terminal8");
  const syntax::FormatFunc f = syntax::FindFormatter(name);
  return f != nullptr ? f : syntax::FindFormatter("noop");
}

// Both literal names are dereferenced without a null check, so they must stay registered styles.
const syntax::StyleDef& ChooseStyle() {
  const std::string_view name = Env("MURVEX_HIGHLIGHT_STYLE");
  if (name.empty()) return *syntax::FindStyle("pygments");
  // Logged before the lookup, so it shows the name asked for even when "swapoff" is then used.
  diaglog::Logf(Level::Info, "Using style from environment: {}\n", name);
  const syntax::StyleDef* def = syntax::FindStyle(name);
  return def != nullptr ? *def : *syntax::FindStyle("swapoff");
}

}  // namespace

Result<PreviewWriter> NewHighlightWriter(std::string_view, std::string_view,
                                         std::string_view file_path) {
  diaglog::Logf(Level::Info, "printing {} with syntax highlighting", file_path);
  const syntax::Lexer& lexer = syntax::SelectLexer(file_path);
  Result<std::unique_ptr<syntax::TextSource>> source = syntax::TextSource::Open(file_path);
  if (!source.ok()) return source.status();
  Result<std::unique_ptr<syntax::TokenStream>> tokens =
      syntax::Tokenise(lexer, std::move(source).value());
  if (!tokens.ok()) return tokens.status();

  const syntax::FormatFunc format = ChooseFormatter();
  Result<syntax::Style> style = syntax::Style::Prepare(ChooseStyle());
  if (!style.ok()) return style.status();

  // The svg formatter reads the file again to measure it before it writes.
  syntax::OpenText open_text = [path = std::string(file_path)] {
    // path is an owned copy, since file_path is only a view and may be gone when the writer runs.
    return syntax::TextSource::Open(path);
  };
  // Shared, because a PreviewWriter is copyable; it is called once.
  return PreviewWriter([format, open_text = std::move(open_text),
                        style = std::make_shared<const syntax::Style>(std::move(style).value()),
                        tokens = std::shared_ptr<syntax::TokenStream>(std::move(tokens).value())](
                           FdWriter& out) { return format(out, *style, *tokens, open_text); });
}

}  // namespace murvex
