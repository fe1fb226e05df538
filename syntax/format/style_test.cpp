/*
 * Tests how style entries are parsed, resolved and looked up. Text goes through ParseEntry alone,
 * or through Style::Prepare, which parses a whole table, fills unset attributes from wider types
 * and rejects bad entries with a message. Slot then maps a token type to an index in entries(), or
 * to -1. Tests check ok() before they touch value() or message(), and the colours are numbered so
 * that a result shows which entry it came from.
 */
#include "syntax/format/style.h"

#include <gtest/gtest.h>

namespace murvex::syntax {
namespace {

using T = TokenType;

// Takes only the three attributes most cases need; the tests set underline, background and the
// rest on the returned value.
Attributes Attrs(std::optional<Colour> colour, Flag bold = Flag::kUnset,
                 Flag italic = Flag::kUnset) {
  Attributes a;
  a.colour = colour;
  a.bold = bold;
  a.italic = italic;
  return a;
}

TEST(ParseEntryTest, WordsOfTheEntrySyntax) {
  Attributes all;
  all.colour = Colour{0x11, 0x22, 0x33};
  all.background = Colour{0xff, 0xff, 0xff};
  all.border = Colour{0xff, 0x00, 0x00};
  all.bold = Flag::kOn;
  all.italic = Flag::kOff;
  all.underline = Flag::kOn;
  all.noinherit = true;
  // Off is a state of its own: it blocks an inherited value, while unset lets one in.
  Attributes off;
  off.bold = Flag::kOff;
  off.underline = Flag::kOff;
  struct Case {
    const char* text;
    Attributes want;
  } cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"bold #112233", Attrs(Colour{0x11, 0x22, 0x33}, Flag::kOn)},
      {"noinherit bold noitalic underline #112233 bg:#fff border:#f00", all},
      {"nobold nounderline", off},
      {"italic nobold bold", Attrs(std::nullopt, Flag::kOn, Flag::kOn)},  // later word wins
      {"#111 #222", Attrs(Colour{0x22, 0x22, 0x22})},
      {"bg: border: roman sans mono", {}},
      {"bg:#abc bg:", {}},  // an empty colour clears what came before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<Attributes> a = ParseEntry(c.text);
    ASSERT_TRUE(a.ok()) << a.message();
    EXPECT_EQ(a.value(), c.want);
  }
}

TEST(ParseEntryTest, UnknownWordsFail) {
  // Matching is exact and case-sensitive: "#12345" fails because five digits fit neither the
  // three- nor the six-digit form, and the error quotes the whole word, prefix included.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"blod", "unknown word \"blod\""},       {"bold #12345", "unknown word \"#12345\""},
      {"bg:red", "unknown word \"bg:red\""},   {"Bold", "unknown word \"Bold\""},
      {"ansired", "unknown word \"ansired\""},
  };
  for (const Case& c : cases) {
    Result<Attributes> a = ParseEntry(c.text);
    ASSERT_FALSE(a.ok()) << c.text;
    EXPECT_EQ(a.message(), c.error);
  }
}

// Comparing the entry's type proves that the slot is t's own entry and not a fallback to its
// category. The reference points into s, so s must outlive it.
const Attributes& Resolved(const Style& s, TokenType t) {
  const int slot = s.Slot(t);
  EXPECT_GE(slot, 0) << TokenTypeLabel(t);
  EXPECT_EQ(s.entries()[slot].type, t);
  return s.entries()[slot].attributes;
}

TEST(StyleTest, InheritsFromSubCategoryCategoryTextAndBackground) {
  // Each colour has its own blue value, 1 to 5, so a resolved colour names its source.
  constexpr StyleEntry entries[] = {
      {T::Background, "bg:#000001 #000002 underline"},
      {T::Text, "#000003 italic"},
      {T::Name, "bold #000004"},
      {T::NameBuiltin, "#000005"},
      {T::NameBuiltinPseudo, ""},
      {T::NameFunction, "nobold"},
      {T::NameTag, "noinherit italic"},
      {T::Keyword, ""},
      {T::TextWhitespace, "noitalic"},
  };
  Result<Style> s = Style::Prepare({"test", entries});
  ASSERT_TRUE(s.ok()) << s.message();
  const Style& style = s.value();
  Attributes a;

  // Colour from the sub-category before the category; bold from the
  // category; italic from Text; underline from Background.
  a = Attrs(Colour{0, 0, 5}, Flag::kOn, Flag::kOn);
  a.underline = Flag::kOn;
  EXPECT_EQ(Resolved(style, T::NameBuiltinPseudo), a);
  // An attribute set off is not filled in.
  a = Attrs(Colour{0, 0, 4}, Flag::kOff, Flag::kOn);
  a.underline = Flag::kOn;
  EXPECT_EQ(Resolved(style, T::NameFunction), a);
  // noinherit: the entry alone.
  a = Attrs(std::nullopt, Flag::kUnset, Flag::kOn);
  a.noinherit = true;
  EXPECT_EQ(Resolved(style, T::NameTag), a);
  // Without a sub-category or category entry, Text then Background; the
  // Background's own background colour is never inherited.
  a = Attrs(Colour{0, 0, 3}, Flag::kUnset, Flag::kOn);
  a.underline = Flag::kOn;
  EXPECT_EQ(Resolved(style, T::Keyword), a);
  // Whitespace differs from Keyword only here: its own noitalic stops Text's italic.
  a.italic = Flag::kOff;
  EXPECT_EQ(Resolved(style, T::TextWhitespace), a);
  // Background takes nothing, not even from Text, and loses its background.
  a = Attrs(Colour{0, 0, 2});
  a.underline = Flag::kOn;
  EXPECT_EQ(Resolved(style, T::Background), a);
  // The background removed from the resolved entry is still kept for the page.
  EXPECT_EQ(style.page_background(), (Colour{0, 0, 1}));
  EXPECT_EQ(style.page_colour(), (Colour{0, 0, 2}));
}

TEST(StyleTest, SlotFallsBackToSubCategoryThenCategory) {
  // With no Text or Background entry, nothing but the slot fallback can supply a colour.
  constexpr StyleEntry entries[] = {
      {T::LiteralString, "#000001"},
      {T::Literal, "#000002"},
      {T::Comment, "#000003"},
  };
  Result<Style> s = Style::Prepare({"test", entries});
  ASSERT_TRUE(s.ok()) << s.message();
  // Turns a negative slot into nullopt before it could be used as an index.
  const auto colour_of = [&](TokenType t) -> std::optional<Colour> {
    const int slot = s.value().Slot(t);
    if (slot < 0) return std::nullopt;
    return s.value().entries()[slot].attributes.colour;
  };
  // The nearest entry wins: LiteralString gives 1 although Literal has 2. LiteralNumberHex finds
  // no number entry and goes on to Literal.
  EXPECT_EQ(colour_of(T::LiteralStringDoc), (Colour{0, 0, 1}));
  EXPECT_EQ(colour_of(T::LiteralNumberHex), (Colour{0, 0, 2}));
  EXPECT_EQ(colour_of(T::CommentPreprocFile), (Colour{0, 0, 3}));
  EXPECT_EQ(colour_of(T::Keyword), std::nullopt);
  EXPECT_EQ(colour_of(T::Error), std::nullopt);
  EXPECT_EQ(colour_of(static_cast<TokenType>(123456)), std::nullopt);
  EXPECT_EQ(s.value().page_background(), std::nullopt);
  EXPECT_EQ(Style().Slot(T::Keyword), -1);  // never prepared: no entries at all
}

TEST(StyleTest, BadEntriesNameTheStyleAndType) {
  constexpr StyleEntry bad_word[] = {{T::Keyword, "bold"}, {T::NameClass, "bold blue"}};
  // The repeated Keyword entries are not neighbours, so comparing adjacent entries would not find
  // them.
  constexpr StyleEntry twice[] = {{T::Keyword, "bold"}, {T::Comment, ""}, {T::Keyword, ""}};
  Result<Style> a = Style::Prepare({"mine", bad_word});
  ASSERT_FALSE(a.ok());
  EXPECT_EQ(a.message(), "style mine: entry for NameClass: unknown word \"blue\"");
  Result<Style> b = Style::Prepare({"mine", twice});
  ASSERT_FALSE(b.ok());
  EXPECT_EQ(b.message(), "style mine: entry for Keyword: more than one entry");
}

}  // namespace
}  // namespace murvex::syntax
