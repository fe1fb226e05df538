#include "base/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/testing/capture.h"

namespace murvex {
namespace {

std::string Safe(std::string_view text, KeepControls keep = KeepControls::kNone) {
  std::string out;
  AppendTerminalSafe(out, text, keep);
  return out;
}

TEST(TerminalTextTest, ControlCharactersBecomeQuestionMarks) {
  using std::string_literals::operator""s;
  struct Case {
    std::string in, want;
  } cases[] = {
      {"plain text, 100% ok", "plain text, 100% ok"},
      {"\x1b]0;pwned\a", "?]0;pwned?"},
      {"\x1b]52;c;aGk=\x1b\\", "?]52;c;aGk=?\\"},
      {"\x1b[2J", "?[2J"},
      {"a\0b"s, "a?b"},
      {"tab\there\nline", "tab?here?line"},
      {"del\x7f", "del?"},
      {"\xc2\x9b"
       "2J",
       "?2J"},                                     // U+009B, the one-character CSI
      {"\xc2\x80\xc2\x9f\xc2\xa0", "??\xc2\xa0"},  // U+0080, U+009F; U+00A0 passes
      {"\x9b"
       "2J",
       "?2J"},  // a lone C1 byte
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"\xff\xfe\xa0", "\xff\xfe\xa0"},  // invalid UTF-8 above 0x9F passes
      {"\xe2\x82", "\xe2?"},             // truncated: the lone 0x82 is a C1 byte
      {"\xe2\x82\x9b", "\xe2\x82\x9b"},  // U+209B: 0x9B inside a valid sequence
      {"\xc0\x9b", "\xc0?"},             // an overlong form is not a sequence
      {"\xed\xa0\x80", "\xed\xa0?"},     // a surrogate is not a sequence either
  };
  for (const Case& c : cases) EXPECT_EQ(Safe(c.in), c.want) << ::testing::PrintToString(c.in);
}

TEST(TerminalTextTest, FileTextKeepsTabAndLineFeed) {
  EXPECT_EQ(Safe("a\tb\nc\r\x1b[0m\v", KeepControls::kTabAndLineFeed), "a\tb\nc??[0m?");
}

TEST(TerminalTextTest, WriterGetsTheSameText) {
  const std::string got = testing::CaptureFd([](int fd) {
    FdWriter out(fd);
    EXPECT_TRUE(WriteTerminalSafe(out, "x\x1b]0;t\a\xc2\x9by\n", KeepControls::kTabAndLineFeed));
    EXPECT_TRUE(out.Flush().ok());
  });
  EXPECT_EQ(got, "x?]0;t??y\n");
}

}  // namespace
}  // namespace murvex
