#include "syntax/format/colour.h"

#include <gtest/gtest.h>

namespace murvex::syntax {
namespace {

TEST(ColourTest, ParsesShortAndLongHex) {
  EXPECT_EQ(ParseColour("#abc"), (Colour{0xaa, 0xbb, 0xcc}));
  EXPECT_EQ(ParseColour("#04D"), (Colour{0x00, 0x44, 0xdd}));
  EXPECT_EQ(ParseColour("#A0a000"), (Colour{0xa0, 0xa0, 0x00}));
  for (const char* bad :
       {"", "#", "#12", "#1234", "#12345", "#1234567", "#ggg", "abc", "abcdef0", "#12 456"}) {
    EXPECT_EQ(ParseColour(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(ColourHex({0x0a, 0xbc, 0xff}), "#0abcff");
}

TEST(ColourTest, DistanceWeighsComponentsWithIntegerShifts) {
  // m = 21: (533 * 42^2 >> 8) + 4 * 42^2 + (746 * 42^2 >> 8) = 3672 + 7056 + 5140.
  EXPECT_EQ(ColourDistanceSquared({0x2a, 0x2a, 0x2a}, {0, 0, 0}), 15868u);
  // m = 63: 4153 + 7396 + 5084.
  EXPECT_EQ(ColourDistanceSquared({0x2a, 0x2a, 0x2a}, {0x55, 0x55, 0x55}), 16633u);
  EXPECT_EQ(ColourDistanceSquared({1, 2, 3}, {1, 2, 3}), 0u);
}

TEST(ColourTest, NearestOfTheSixteen) {
  struct Case {
    Colour c;
    int want;
  } cases[] = {
      {{0x2a, 0x2a, 0x2a}, 0},  // just nearer black than #555555
      {{0x2b, 0x2b, 0x2b}, 8},  // and one step further the other way
      {{0x40, 0x80, 0x80}, 6},  // Pygments' comment colour: cyan
      {{0x00, 0x80, 0x00}, 2},
      {{0x00, 0x00, 0xff}, 12},
      {{0x88, 0x88, 0x88}, 3},  // mid grey is nearest the table's #7f7fe0
      {{0x7f, 0x7f, 0x00}, 8},  // and dark yellow is not: the table has none
      {{0xba, 0x21, 0x21}, 1},
      {{0xbc, 0x7a, 0x00}, 8},
      {{0x19, 0x17, 0x7c}, 4},
      {{0xbb, 0xbb, 0xbb}, 7},
      // Equally far from #7f7fe0 (3) and #e5e5e5 (7): the first one stays.
      {{164, 187, 255}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ColourHex(c.c));
    EXPECT_EQ(NearestAnsi16(c.c), c.want);
    EXPECT_EQ(
        ColourDistanceSquared(c.c, Ansi16Colour(3)) == ColourDistanceSquared(c.c, Ansi16Colour(7)),
        c.c == (Colour{164, 187, 255}));
  }
  for (int i = 0; i < 16; ++i) EXPECT_EQ(NearestAnsi16(Ansi16Colour(i)), i);
  EXPECT_EQ(Ansi16Colour(3), (Colour{0x7f, 0x7f, 0xe0}));
}

TEST(ColourTest, XtermPaletteAboveTheSystemColours) {
  EXPECT_EQ(Xterm256Colour(16), (Colour{0, 0, 0}));
  EXPECT_EQ(Xterm256Colour(67), (Colour{95, 135, 175}));
  EXPECT_EQ(Xterm256Colour(196), (Colour{255, 0, 0}));
  EXPECT_EQ(Xterm256Colour(231), (Colour{255, 255, 255}));
  EXPECT_EQ(Xterm256Colour(232), (Colour{8, 8, 8}));
  EXPECT_EQ(Xterm256Colour(255), (Colour{238, 238, 238}));
  for (int i = 16; i < 256; ++i) EXPECT_EQ(NearestXterm256(Xterm256Colour(i)), i) << i;
  EXPECT_EQ(NearestXterm256({0x80, 0x80, 0x80}), 244);  // grey 128 exactly
  EXPECT_EQ(NearestXterm256({0x00, 0x00, 0x7f}), 18);   // 0,0,135 rather than system blue
}

}  // namespace
}  // namespace murvex::syntax
