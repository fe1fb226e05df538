// Colour styles: how each token type looks.
//
// A style is constant data, a list of entries in Pygments' syntax (a token
// type and a text such as "bold #008000" or "italic bg:#f8f8f8"), and costs
// nothing until it is chosen: only then are its entries parsed and resolved,
// by Style::Prepare.
//
// Resolution: an entry takes each attribute that it leaves unset from the
// entry of its sub-category, then of its category, then of Text, then of
// Background, the first of these that sets it; an entry marked "noinherit"
// takes nothing. The Background entry stands for the text as a whole: it
// takes nothing from other entries, and the others take everything from it
// but its background colour, so that tokens are never painted on the page
// colour one by one (a terminal keeps its own background; a page paints it
// once).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "syntax/format/colour.h"
#include "syntax/token.h"

namespace murvex::syntax {

// An attribute that an entry may set on, set off ("nobold") or leave unset.
enum class Flag : uint8_t { kUnset, kOn, kOff };

struct Attributes {
  std::optional<Colour> colour;
  std::optional<Colour> background;
  std::optional<Colour> border;
  Flag bold = Flag::kUnset;
  Flag italic = Flag::kUnset;
  Flag underline = Flag::kUnset;
  bool noinherit = false;

  bool operator==(const Attributes&) const = default;
};

// One entry of a style table. The text is held in the entry rather than
// pointed to, so that the tables of the 45 styles need no relocation when
// the program starts.
struct StyleEntry {
  static constexpr size_t kMaxText = 47;
  TokenType type;
  char text[kMaxText + 1];  // ended by '\0'
};

// The type's name ("NameFunction"), or its number for a value outside the
// taxonomy; for messages and the formatters that write type names.
std::string TokenTypeLabel(TokenType t);

// A named style: its entries, at most one per type.
struct StyleDef {
  std::string_view name;
  std::span<const StyleEntry> entries;
};

// Parses an entry text: words separated by blanks, each one of "bold",
// "nobold", "italic", "noitalic", "underline", "nounderline", "noinherit",
// a colour ("#rgb" or "#rrggbb"), "bg:" or "border:" followed by a colour
// or by nothing (no colour), or one of the font words "roman", "sans" and
// "mono", which are accepted and have no effect here. A later word
// overrides an earlier one. Fails on any other word, naming it.
Result<Attributes> ParseEntry(std::string_view text);

// A style made ready for formatting: each entry parsed and resolved.
class Style {
 public:
  // One resolved entry.
  struct Resolved {
    TokenType type;
    Attributes attributes;
  };

  // Parses and resolves def's entries. Fails with
  // "style NAME: entry for TYPE: REASON" on the first entry that does not
  // parse, or on a second entry for the same type.
  static Result<Style> Prepare(const StyleDef& def);

  // The resolved entries in ascending order of type; the Background entry,
  // when there is one, resolved as described above (its own background
  // colour cleared, see page_background()).
  const std::vector<Resolved>& entries() const { return entries_; }

  // The index in entries() of the entry that applies to a token of type t:
  // t's own, else that of its sub-category, else that of its category;
  // -1 when none of them has one. Constant time.
  int Slot(TokenType t) const {
    int slot = DirectSlot(static_cast<int>(t));
    if (slot < 0) slot = DirectSlot(static_cast<int>(SubCategory(t)));
    if (slot < 0) slot = DirectSlot(static_cast<int>(Category(t)));
    return slot;
  }

  // The Background entry's own colours: the colour of the page and of text
  // that no other entry colours.
  std::optional<Colour> page_background() const { return page_background_; }
  std::optional<Colour> page_colour() const { return page_colour_; }

 private:
  // Token types from -9 to 8999 map directly to a slot; every type there is
  // has a value in that range. A Style that was never prepared has no slots.
  static constexpr int kFirstType = -9;
  static constexpr int kTypeSpan = 9009;
  int DirectSlot(int type) const {
    // Below kFirstType the difference wraps round to a large index.
    const auto i = static_cast<size_t>(static_cast<int64_t>(type) - kFirstType);
    return i < slots_.size() ? slots_[i] : -1;
  }

  std::vector<Resolved> entries_;
  std::vector<int16_t> slots_;  // type - kFirstType -> index in entries_, or -1
  std::optional<Colour> page_background_;
  std::optional<Colour> page_colour_;
};

}  // namespace murvex::syntax
