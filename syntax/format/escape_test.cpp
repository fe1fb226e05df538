#include "syntax/format/escape.h"

#include <gtest/gtest.h>

namespace murvex::syntax {
namespace {

struct Case {
  std::string text;
  const char* json;
  const char* quoted;
  const char* markup;
};

TEST(EscapeTest, EveryKindOfCharacter) {
  const Case cases[] = {
      {"plain ascii", "plain ascii", "\"plain ascii\"", "plain ascii"},
      {"\"\\/", "\\\"\\\\/", "\"\\\"\\\\/\"", "&quot;\\/"},
      {"<a href='x'>&</a>", "<a href='x'>&</a>", "\"<a href='x'>&</a>\"",
       "&lt;a href=&#39;x&#39;&gt;&amp;&lt;/a&gt;"},
      {"\b\f\n\r\t\v\a", "\\b\\f\\n\\r\\t\\u000b\\u0007", "\"\\b\\f\\n\\r\\t\\v\\a\"",
       "\xe2\x90\x88\xe2\x90\x8c\n\xe2\x90\x8d\t\xe2\x90\x8b\xe2\x90\x87"},
      {std::string("\0\x1f\x7f", 3), "\\u0000\\u001f\\u007f", "\"\\x00\\x1f\\x7f\"",
       "\xe2\x90\x80\xe2\x90\x9f\xe2\x90\xa1"},
      // Valid UTF-8 passes, but the C1 controls and the two separators that
      // end a line in some readers.
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"\xc2\x80\xc2\x9f\xc2\xa0", "\\u0080\\u009f\xc2\xa0", "\"\\u0080\\u009f\xc2\xa0\"",
       "\xef\xbf\xbd\xef\xbf\xbd\xc2\xa0"},
      {"\xe2\x80\xa8\xe2\x80\xa9", "\\u2028\\u2029", "\"\\u2028\\u2029\"",
       "\xe2\x80\xa8\xe2\x80\xa9"},
      // Invalid UTF-8: a lone continuation byte, a truncated sequence, an
      // overlong form, a surrogate, and a lead byte at the end.
      {"\x80|\xe2\x82|\xc0\xaf|\xed\xa0\x80|\xf0",
       "\\ufffd|\\ufffd\\ufffd|\\ufffd\\ufffd|\\ufffd\\ufffd\\ufffd|\\ufffd",
       "\"\\x80|\\xe2\\x82|\\xc0\\xaf|\\xed\\xa0\\x80|\\xf0\"",
       "\xef\xbf\xbd|\xef\xbf\xbd\xef\xbf\xbd|\xef\xbf\xbd\xef\xbf\xbd|"
       "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd|\xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string json, quoted, markup;
    AppendJsonEscaped(json, c.text);
    AppendQuoted(quoted, c.text);
    AppendMarkupText(markup, c.text);
    EXPECT_EQ(json, c.json);
    EXPECT_EQ(quoted, c.quoted);
    EXPECT_EQ(markup, c.markup);
  }
}

}  // namespace
}  // namespace murvex::syntax
