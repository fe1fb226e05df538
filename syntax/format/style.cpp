/*
 * Turns a style's entry texts into a table that gives a token type's final look by index. Prepare
 * sends each text through ParseEntry, which splits it into words for ParseWord, then sorts the
 * results, rejects duplicate types and builds the type-to-index slots. Only then does it lift out
 * the page colours and let entries inherit, because both steps look up entries through those
 * slots. Any failure returns an Error and no Style.
 */
#include "syntax/format/style.h"

#include <algorithm>
#include <string>

namespace murvex::syntax {
namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// A colour after "bg:" or "border:", where an empty text means no colour.
bool ParseOptionalColour(std::string_view text, std::optional<Colour>& out) {
  // Handled before ParseColour, because an empty optional from there means failure, while here it
  // is a valid result.
  if (text.empty()) {
    out.reset();
    return true;
  }
  out = ParseColour(text);
  return out.has_value();
}

bool ParseWord(std::string_view w, Attributes& a) {
  struct FlagWord {
    std::string_view word;
    Flag Attributes::*flag;
    Flag value;
  };
  static constexpr FlagWord kFlags[] = {
      {"bold", &Attributes::bold, Flag::kOn},
      {"nobold", &Attributes::bold, Flag::kOff},
      {"italic", &Attributes::italic, Flag::kOn},
      {"noitalic", &Attributes::italic, Flag::kOff},
      {"underline", &Attributes::underline, Flag::kOn},
      {"nounderline", &Attributes::underline, Flag::kOff},
  };
  for (const FlagWord& f : kFlags) {
    if (w == f.word) {
      // Plain assignment lets the later word win: "bold nobold" ends as kOff.
      a.*f.flag = f.value;
      return true;
    }
  }
  if (w == "noinherit") {
    a.noinherit = true;
    return true;
  }
  if (w == "roman" || w == "sans" || w == "mono") return true;
  if (w.starts_with("bg:")) return ParseOptionalColour(w.substr(3), a.background);
  if (w.starts_with("border:")) return ParseOptionalColour(w.substr(7), a.border);
  // Whatever matched nothing above has to be a colour; if ParseColour rejects it, ParseEntry
  // reports the word as unknown.
  a.colour = ParseColour(w);
  return a.colour.has_value();
}

// Fills what `to` leaves unset from `from`.
void Inherit(Attributes& to, const Attributes& from) {
  if (!to.colour) to.colour = from.colour;
  if (!to.background) to.background = from.background;
  if (!to.border) to.border = from.border;
  // Only kUnset is filled, so kOff holds against an ancestor: "nobold" under "bold #008000" gets
  // the colour but stays not bold.
  if (to.bold == Flag::kUnset) to.bold = from.bold;
  if (to.italic == Flag::kUnset) to.italic = from.italic;
  if (to.underline == Flag::kUnset) to.underline = from.underline;
}

}  // namespace

std::string TokenTypeLabel(TokenType t) {
  const std::string_view name = TokenTypeName(t);
  return name.empty() ? std::to_string(static_cast<int>(t)) : std::string(name);
}

Result<Attributes> ParseEntry(std::string_view text) {
  Attributes a;
  size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    // text[i] is not blank here, so the word has at least one character and the loop advances.
    // "bold #008000" yields the ranges 0 to 4 and 5 to 12.
    size_t end = i;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    const std::string_view word = text.substr(i, end - i);
    if (!ParseWord(word, a)) return Error{"unknown word \"" + std::string(word) + "\""};
    i = end;
  }
  return a;
}

Result<Style> Style::Prepare(const StyleDef& def) {
  Style s;
  s.entries_.reserve(def.entries.size());
  for (const StyleEntry& e : def.entries) {
    Result<Attributes> a = ParseEntry(e.text);
    if (!a.ok()) {
      return Error{"style " + std::string(def.name) + ": entry for " + TokenTypeLabel(e.type) +
                   ": " + a.message()};
    }
    s.entries_.push_back({e.type, a.value()});
  }
  // Sorting puts equal types side by side for the duplicate check, and must precede the slots,
  // which store positions in this order.
  std::sort(s.entries_.begin(), s.entries_.end(),
            [](const Resolved& x, const Resolved& y) { return x.type < y.type; });
  for (size_t i = 1; i < s.entries_.size(); ++i) {
    if (s.entries_[i].type == s.entries_[i - 1].type) {
      return Error{"style " + std::string(def.name) + ": entry for " +
                   TokenTypeLabel(s.entries_[i].type) + ": more than one entry"};
    }
  }

  s.slots_.assign(kTypeSpan, -1);
  for (size_t i = 0; i < s.entries_.size(); ++i) {
    const int type = static_cast<int>(s.entries_[i].type);
    // A type outside the range keeps its entry but gets no slot, so lookups don't find it.
    if (type >= kFirstType && type < kFirstType + kTypeSpan) {
      s.slots_[type - kFirstType] = static_cast<int16_t>(i);
    }
  }

  const int background = s.DirectSlot(static_cast<int>(TokenType::Background));
  if (background >= 0) {
    Attributes& b = s.entries_[background].attributes;
    s.page_background_ = b.background;
    s.page_colour_ = b.colour;
    // Cleared only after the page copy is taken, and before the snapshot below; the text colour
    // stays, so other entries can inherit it.
    b.background.reset();
  }

  // Inherit from the parsed entries (the Background one already without its
  // background colour), not from entries resolved before: the order of
  // precedence is the same for every entry.
  const std::vector<Resolved> parsed = s.entries_;
  for (Resolved& r : s.entries_) {
    // The flag stops only the entry that carries it: a descendant of a "noinherit" entry still
    // goes on to Text and Background.
    if (r.type == TokenType::Background || r.attributes.noinherit) continue;
    const TokenType ancestors[] = {SubCategory(r.type), Category(r.type), TokenType::Text,
                                   TokenType::Background};
    for (TokenType up : ancestors) {
      if (up == r.type) continue;
      const int slot = s.DirectSlot(static_cast<int>(up));
      if (slot >= 0) Inherit(r.attributes, parsed[slot].attributes);
    }
  }
  return s;
}

}  // namespace murvex::syntax
