#include "base/regexp.h"

#include <gtest/gtest.h>

#include <string>

namespace murvex {
namespace {

TEST(CompilePatternTest, ErrorTexts) {
  // The fragment is what RE2 reports as the part at fault, and never empty:
  // where RE2 reports none, invalid UTF-8 shows from its first bad byte on
  // and anything else (an over-large expression) shows the whole pattern.
  struct Case {
    std::string pattern, want;
  } cases[] = {
      {"[z-a]", "invalid character class range: `z-a`"},
      {"[[:foo:]]", "invalid character class range: `[:foo:]`"},
      {"\\p{Foo}", "invalid character class range: `\\p{Foo}`"},
      {"\\8", "invalid escape sequence: `\\8`"},
      {"(?P<n!>x)", "invalid named capture: `(?P<n!>`"},
      {"(?<", "invalid or unsupported Perl syntax: `(?<`"},
      {"(?z)", "invalid or unsupported Perl syntax: `(?z`"},
      {"a**", "invalid nested repetition operator: `**`"},
      {"a{1001}", "invalid repeat count: `{1001}`"},
      {"a{2,1}", "invalid repeat count: `{2,1}`"},
      {"(a{500}){3}", "invalid repeat count: `{3}`"},  // nested counts multiply
      {"a\xff", "invalid UTF-8: `\xff`"},
      {"ab\xc3(x\xe9)", "invalid UTF-8: `\xc3(x\xe9)`"},    // a lead byte without its tail
      {"\xc3\xa9\xc0\x80.", "invalid UTF-8: `\xc0\x80.`"},  // an overlong form
      {"[a", "missing closing ]: `[a`"},
      {"(a", "missing closing ): `(a`"},
      {"#(", "missing closing ): `#(`"},
      {"*", "missing argument to repetition operator: `*`"},
      {"a\\", "trailing backslash at end of expression: `a\\`"},
      {"a)", "unexpected ): `a)`"},
      {"\\pL{1000}", "expression too large: `\\pL{1000}`"},
      {"x(\\pL{500}){2}", "expression too large: `x(\\pL{500}){2}`"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    Result<std::unique_ptr<RE2>> re = CompilePattern(c.pattern);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "RE2 must not log";
    ASSERT_FALSE(re.ok()) << c.pattern;
    EXPECT_EQ(re.message(), "error parsing regexp: " + c.want) << c.pattern;
  }
}

TEST(SearchPatternTest, DefaultSettingsAndUnanchoredSearch) {
  struct Case {
    const char* pattern;
    std::string text;
    bool want;
  } cases[] = {
      {"json", "application/json", true},
      {"^json", "application/json", false},
      {"^text/plain$", "text/plain", true},
      {"^b$", "a\nb", false},  // ^ and $ are the ends of the whole text
      {"a.b", "a\nb", false},  // . stops at a line feed
      {"TEXT", "text/plain", false},
      {"(?i)TEXT", "text/plain", true},
      {"text/*", "application/vnd.oasis.opendocument.text", true},
      {"", "", true},
      {".", "", false},
      {"a\\x00b", std::string("a\0b", 3), true},  // texts are bytes, not C strings
  };
  for (const Case& c : cases) {
    Result<std::unique_ptr<RE2>> re = CompilePattern(c.pattern);
    ASSERT_TRUE(re.ok()) << re.message();
    EXPECT_EQ(SearchPattern(*re.value(), c.text), c.want) << c.pattern << " in " << c.text;
  }
}

}  // namespace
}  // namespace murvex
