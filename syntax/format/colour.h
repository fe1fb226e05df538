// Colours of the styles and the terminal palettes they are mapped onto.
//
// A style names exact colours; a terminal of 8, 16 or 256 colours can show
// only those of its palette, so each colour is replaced by the nearest one
// there, by a weighted distance that follows the eye's sensitivity more
// closely than plain RGB distance does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace murvex::syntax {

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Colour&) const = default;
};

// "#rgb" (each digit doubled) or "#rrggbb", hex digits in either case;
// nullopt for anything else.
std::optional<Colour> ParseColour(std::string_view text);

// "#rrggbb", in lower case.
std::string ColourHex(Colour c);

// The square of the distance between two colours: with m the mean of the two
// red components (truncated), ((512 + m) * dr^2 >> 8) + 4 * dg^2 +
// ((767 - m) * db^2 >> 8). Comparing squares orders colours exactly as
// comparing the distances would.
uint64_t ColourDistanceSquared(Colour a, Colour b);

// The sixteen colours of the 8- and 16-colour terminal table, indices 0 to 7
// the normal colours (SGR 30-37), 8 to 15 the bright ones. Index 3 is
// #7f7fe0, not a dark yellow.
Colour Ansi16Colour(int index);

// The index of the table colour nearest to c; on a tie the lower index wins
// (a colour replaces the best so far only when strictly nearer).
int NearestAnsi16(Colour c);

// The colour of index 16 to 255 of the xterm 256-colour palette: the 6x6x6
// cube (levels 0, 95, 135, 175, 215, 255), then 24 greys from 8 to 238.
Colour Xterm256Colour(int index);

// The index, 16 to 255, of the palette colour nearest to c, by the same
// distance and tie rule. Indices 0 to 15 are left out: terminal themes
// redefine them, so they would not show the colour asked for.
int NearestXterm256(Colour c);

}  // namespace murvex::syntax
