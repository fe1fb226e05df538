#include "syntax/lexers/retype_words.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace murvex::syntax {
namespace {

TEST(VimAbbreviatesTest, AnswersAsPygmentsIsIn) {
  // The first of Pygments' Vim commands, as the tables write them.
  const std::vector<std::string_view> pairs = {
      "a a",         "ab ab",          "abc abclear",   "abo aboveleft",  "al all",
      "ar ar",       "ar args",        "arga argadd",   "argd argdelete", "argdo argdo",
      "arge argedit", "argg argglobal", "argl arglocal", "argu argument"};
  // What VimLexer.is_in answers for each word on these pairs.
  struct Case {
    std::string_view word;
    bool want;
  } cases[] = {
      {"a", true},          {"ab", true},        {"abb", false},       {"abc", true},
      {"abcl", true},       {"abclear", true},   {"abclearx", false},  {"abov", true},
      {"aboveleftx", false}, {"alx", false},     {"ar", true},         {"arg", true},
      // "args" bisects to between arglocal and argument: neither names it,
      // though the pair (ar, args) does.
      {"args", false},      {"argde", true},     {"argdo", true},      {"argdox", false},
      {"arguments", false}, {"aa", false},       {"b", false},         {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VimAbbreviates(pairs, c.word), c.want) << c.word;
  }
  EXPECT_FALSE(VimAbbreviates({}, "a"));
}

TEST(LowerWordTest, LowercasesAndStripsSetterEquals) {
  struct Case {
    std::string_view word;
    bool strip_equals;
    std::string_view want;
  } cases[] = {
      {"Define", false, "define"},
      {"SIZE", false, "size"},
      {"asString", true, "asstring"},
      {"Name==", true, "name"},
      {"name=", false, "name="},
      {"\xe2\x84\xaa" "ey", false, "key"},  // KELVIN SIGN lowercases to k
      {"\xc3\x89t\xc3\xa9", false, "\xc3\x89t\xc3\xa9"},  // other letters stay
      {"=", true, ""},
  };
  std::string out = "left over";
  for (const Case& c : cases) {
    LowerWord(c.word, c.strip_equals, out);
    EXPECT_EQ(out, c.want) << c.word;
  }
}

}  // namespace
}  // namespace murvex::syntax
