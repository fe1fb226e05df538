/*
 * Looks up and lists the output formatters from one constant table, and settles the status a
 * formatter ends with.
 */
#include "syntax/format/formatter.h"

#include "syntax/format/formatters.h"

namespace murvex::syntax {
namespace {

struct Registered {
  std::string_view name;
  FormatFunc format;
};

// In ascending order of name.
constexpr Registered kFormatters[] = {
    {"html", FormatHtml},
    {"json", FormatJson},
    {"noop", FormatNoop},
    {"svg", FormatSvg},
    {"terminal", FormatTerminal8},
    {"terminal16", FormatTerminal16},
    {"terminal16m", FormatTerminal16m},
    {"terminal256", FormatTerminal256},
    {"terminal8", FormatTerminal8},
    {"tokens", FormatTokens},
};

}  // namespace

FormatFunc FindFormatter(std::string_view name) {
  for (const Registered& r : kFormatters) {
    if (r.name == name) return r.format;
  }
  return nullptr;
}

// Nothing is sorted here: the order is that of the table, so a new entry must go in its place.
std::vector<std::string_view> FormatterNames() {
  std::vector<std::string_view> names;
  for (const Registered& r : kFormatters) names.push_back(r.name);
  return names;
}

// A write failure takes precedence over the token stream's status. Without one, nothing is flushed
// here, so buffered output is left to the caller.
Status Finish(FdWriter& out, const TokenStream& tokens) {
  if (out.failed()) return out.Flush();
  return tokens.status();
}

}  // namespace murvex::syntax
