/*
 * Maps token types to their names and back through one constexpr table that pairs each listed
 * enumerator with its own spelling. Going from type to name scans the table, while going from name
 * to type binary-searches it once for each dotted element, joining the elements as it goes. The
 * table is read-only, so calls share no changing state and need no order. The name lookup depends
 * on the table's sort order.
 */
#include "syntax/token.h"

#include <algorithm>
#include <iterator>

namespace murvex::syntax {
namespace {

struct Named {
  TokenType type;
  std::string_view name;
};

// Stringising the enumerator builds both halves of an entry from one word, so a name can't drift
// from its type.
#define MURVEX_TOKEN(x) \
  { TokenType::x, #x }
// Sorted by name, so that the longest known prefix of a joined name can be
// looked up directly.
constexpr Named kNames[] = {
    MURVEX_TOKEN(Background),
    MURVEX_TOKEN(Comment),
    MURVEX_TOKEN(CommentHashbang),
    MURVEX_TOKEN(CommentMultiline),
    MURVEX_TOKEN(CommentPreproc),
    MURVEX_TOKEN(CommentPreprocFile),
    MURVEX_TOKEN(CommentSingle),
    MURVEX_TOKEN(CommentSpecial),
    MURVEX_TOKEN(Error),
    MURVEX_TOKEN(Escape),
    MURVEX_TOKEN(Generic),
    MURVEX_TOKEN(GenericDeleted),
    MURVEX_TOKEN(GenericEmph),
    MURVEX_TOKEN(GenericError),
    MURVEX_TOKEN(GenericHeading),
    MURVEX_TOKEN(GenericInserted),
    MURVEX_TOKEN(GenericOutput),
    MURVEX_TOKEN(GenericPrompt),
    MURVEX_TOKEN(GenericStrong),
    MURVEX_TOKEN(GenericSubheading),
    MURVEX_TOKEN(GenericTraceback),
    MURVEX_TOKEN(GenericUnderline),
    MURVEX_TOKEN(Keyword),
    MURVEX_TOKEN(KeywordConstant),
    MURVEX_TOKEN(KeywordDeclaration),
    MURVEX_TOKEN(KeywordNamespace),
    MURVEX_TOKEN(KeywordPseudo),
    MURVEX_TOKEN(KeywordReserved),
    MURVEX_TOKEN(KeywordType),
    MURVEX_TOKEN(Literal),
    MURVEX_TOKEN(LiteralDate),
    MURVEX_TOKEN(LiteralNumber),
    MURVEX_TOKEN(LiteralNumberBin),
    MURVEX_TOKEN(LiteralNumberFloat),
    MURVEX_TOKEN(LiteralNumberHex),
    MURVEX_TOKEN(LiteralNumberInteger),
    MURVEX_TOKEN(LiteralNumberIntegerLong),
    MURVEX_TOKEN(LiteralNumberOct),
    MURVEX_TOKEN(LiteralString),
    MURVEX_TOKEN(LiteralStringAffix),
    MURVEX_TOKEN(LiteralStringBacktick),
    MURVEX_TOKEN(LiteralStringChar),
    MURVEX_TOKEN(LiteralStringDelimiter),
    MURVEX_TOKEN(LiteralStringDoc),
    MURVEX_TOKEN(LiteralStringDouble),
    MURVEX_TOKEN(LiteralStringEscape),
    MURVEX_TOKEN(LiteralStringHeredoc),
    MURVEX_TOKEN(LiteralStringInterpol),
    MURVEX_TOKEN(LiteralStringOther),
    MURVEX_TOKEN(LiteralStringRegex),
    MURVEX_TOKEN(LiteralStringSingle),
    MURVEX_TOKEN(LiteralStringSymbol),
    MURVEX_TOKEN(Name),
    MURVEX_TOKEN(NameAttribute),
    MURVEX_TOKEN(NameBuiltin),
    MURVEX_TOKEN(NameBuiltinPseudo),
    MURVEX_TOKEN(NameClass),
    MURVEX_TOKEN(NameConstant),
    MURVEX_TOKEN(NameDecorator),
    MURVEX_TOKEN(NameEntity),
    MURVEX_TOKEN(NameException),
    MURVEX_TOKEN(NameFunction),
    MURVEX_TOKEN(NameFunctionMagic),
    MURVEX_TOKEN(NameLabel),
    MURVEX_TOKEN(NameNamespace),
    MURVEX_TOKEN(NameOther),
    MURVEX_TOKEN(NameProperty),
    MURVEX_TOKEN(NameTag),
    MURVEX_TOKEN(NameVariable),
    MURVEX_TOKEN(NameVariableClass),
    MURVEX_TOKEN(NameVariableGlobal),
    MURVEX_TOKEN(NameVariableInstance),
    MURVEX_TOKEN(NameVariableMagic),
    MURVEX_TOKEN(None),
    MURVEX_TOKEN(Operator),
    MURVEX_TOKEN(OperatorWord),
    MURVEX_TOKEN(Other),
    MURVEX_TOKEN(Punctuation),
    MURVEX_TOKEN(PunctuationMarker),
    MURVEX_TOKEN(Text),
    MURVEX_TOKEN(TextWhitespace),
};
#undef MURVEX_TOKEN

// Exact lookup: lower_bound gives the first name not less than the key, which may be a different
// name or the end, so both are checked before the entry is returned. An entry out of order could
// make this miss names that are present.
const Named* Find(std::string_view name) {
  const Named* it = std::lower_bound(std::begin(kNames), std::end(kNames), name,
                                     [](const Named& n, std::string_view k) { return n.name < k; });
  return it != std::end(kNames) && it->name == name ? it : nullptr;
}

}  // namespace

// Scans linearly because the table is ordered by name, not by value. The view points at a string
// literal, so it stays valid for the whole program.
std::string_view TokenTypeName(TokenType t) {
  for (const Named& n : kNames) {
    if (n.type == t) return n.name;
  }
  return {};
}

bool TokenTypeFromName(std::string_view name, TokenType& out) {
  if (name == "Token") {
    out = TokenType::None;
    return true;
  }
  // Drops the six characters of "Token.", so rooted and unrooted names take the same path below.
  if (name.starts_with("Token.")) name.remove_prefix(6);
  std::string joined;
  bool found = false;
  // The last element sets start to size + 1, which ends the loop. An empty name still gets one
  // pass, finds nothing and returns false.
  for (size_t start = 0; start <= name.size();) {
    size_t dot = name.find('.', start);
    if (dot == std::string_view::npos) dot = name.size();
    joined += name.substr(start, dot - start);
    const Named* n = Find(joined);
    // Stops at the first unknown prefix, leaving out at the last one found: "Name.Builtin.Type"
    // matches Name, then NameBuiltin, and stops at NameBuiltinType. If the first element fails,
    // out is left untouched.
    if (n == nullptr) break;
    out = n->type;
    found = true;
    start = dot + 1;
  }
  return found;
}

}  // namespace murvex::syntax
