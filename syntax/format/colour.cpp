/*
 * Converts colours to and from hex text and finds their closest match in a terminal palette. Both
 * palette searches use one linear scan, Nearest, which is given an index range and a function from
 * index to colour, and ranks candidates by ColourDistanceSquared. The result is a palette index,
 * which the matching colour function turns back into a colour. No function keeps state between
 * calls.
 */
#include "syntax/format/colour.h"

namespace murvex::syntax {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr Colour kAnsi16[16] = {
    {0x00, 0x00, 0x00}, {0x7f, 0x00, 0x00}, {0x00, 0x7f, 0x00}, {0x7f, 0x7f, 0xe0},
    {0x00, 0x00, 0x7f}, {0x7f, 0x00, 0x7f}, {0x00, 0x7f, 0x7f}, {0xe5, 0xe5, 0xe5},
    {0x55, 0x55, 0x55}, {0xff, 0x00, 0x00}, {0x00, 0xff, 0x00}, {0xff, 0xff, 0x00},
    {0x00, 0x00, 0xff}, {0xff, 0x00, 0xff}, {0x00, 0xff, 0xff}, {0xff, 0xff, 0xff},
};

constexpr uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// The index in [first, last] of the colour nearest to c, lowest on a tie.
template <typename ColourAt>
int Nearest(Colour c, int first, int last, ColourAt colour_at) {
  int best = first;
  uint64_t best_distance = ColourDistanceSquared(c, colour_at(first));
  for (int i = first + 1; i <= last; ++i) {
    const uint64_t d = ColourDistanceSquared(c, colour_at(i));
    if (d < best_distance) best = i, best_distance = d;
  }
  return best;
}

}  // namespace

std::optional<Colour> ParseColour(std::string_view text) {
  if (text.size() != 4 && text.size() != 7) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  int digits[6];
  const size_t n = text.size() - 1;
  for (size_t i = 0; i < n; ++i) {
    digits[i] = HexDigit(text[i + 1]);
    if (digits[i] < 0) return std::nullopt;
  }
  // With three digits only digits[0] to digits[2] are set, so each serves as both halves: 'a'
  // gives 10 * 16 + 10 = 170.
  const auto component = [&](size_t k) {
    const int hi = n == 3 ? digits[k] : digits[2 * k];
    const int lo = n == 3 ? digits[k] : digits[2 * k + 1];
    return static_cast<uint8_t>(hi * 16 + lo);
  };
  return Colour{component(0), component(1), component(2)};
}

std::string ColourHex(Colour c) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s = "#";
  for (const uint8_t v : {c.r, c.g, c.b}) {
    s += kHex[v >> 4];
    s += kHex[v & 0xF];
  }
  return s;
}

uint64_t ColourDistanceSquared(Colour a, Colour b) {
  // Widened to 64 bits before any arithmetic. As m is at most 255, 767 - m stays positive and
  // neither shifted product is negative.
  const int64_t m = (int64_t{a.r} + b.r) / 2;
  const int64_t dr = int64_t{a.r} - b.r;
  const int64_t dg = int64_t{a.g} - b.g;
  const int64_t db = int64_t{a.b} - b.b;
  return static_cast<uint64_t>((((512 + m) * dr * dr) >> 8) + 4 * dg * dg +
                               (((767 - m) * db * db) >> 8));
}

// The index is not checked: it must be 0 to 15.
Colour Ansi16Colour(int index) { return kAnsi16[index]; }

int NearestAnsi16(Colour c) { return Nearest(c, 0, 15, Ansi16Colour); }

Colour Xterm256Colour(int index) {
  if (index >= 232) {
    const auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
  }
  // Base-6 digits, red first: index 67 gives i = 51, digits 1, 2, 3 and so levels 95, 135, 175. An
  // index below 16 would make i negative.
  const int i = index - 16;
  return {kCubeLevels[i / 36], kCubeLevels[i / 6 % 6], kCubeLevels[i % 6]};
}

int NearestXterm256(Colour c) { return Nearest(c, 16, 255, Xterm256Colour); }

}  // namespace murvex::syntax
