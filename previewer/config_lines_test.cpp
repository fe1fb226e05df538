#include "previewer/config_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace murvex {
namespace {

// All lines LineReader gives for content. fmemopen needs a non-empty buffer,
// so the empty file is read from /dev/null.
std::vector<std::string> ReadAll(const std::string& content) {
  FILE* f = content.empty() ? fopen("/dev/null", "re")
                            : fmemopen(const_cast<char*>(content.data()), content.size(), "r");
  EXPECT_NE(f, nullptr);
  LineReader reader(f);
  std::vector<std::string> lines;
  std::string line;
  while (reader.Next(line)) lines.push_back(line);
  EXPECT_FALSE(reader.Next(line)) << "the reading stays ended";
  return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReaderTest, LineEnds) {
  struct Case {
    std::string content;
    Lines want;
  } cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb\r", {"a", "b"}},  // a CR ending a last line without LF goes too
      {"a\r\r\n", {"a\r"}},      // only one CR
      {"a\rb\n", {"a\rb"}},
      {"\n\n", {"", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.content), c.want) << c.content;
}

TEST(LineReaderTest, LongestLineFitsWithItsLineEnd) {
  const std::string max(LineReader::kMaxLine - 1, 'x');  // 65,535 bytes
  struct Case {
    std::string content;
    Lines want;
  } cases[] = {
      {max + "\nnext\n", {max, "next"}},
      {max + "x\nnext\n", {}},  // 65,536 + LF is one byte too many
      {max.substr(1) + "\r\nnext", {max.substr(1), "next"}},
      {max + "\r\nnext\n", {}},  // the CR counts
      {max + "x", {max + "x"}},  // a last line has no line end to count
      {max + "xx", {}},          // but may not be longer either
      {"first\n" + std::string(70000, 'y') + "\nafter\n", {"first"}},
  };
  for (const Case& c : cases) {
    const Lines got = ReadAll(c.content);
    ASSERT_EQ(got.size(), c.want.size()) << "content of " << c.content.size() << " bytes";
    EXPECT_TRUE(got == c.want) << "content of " << c.content.size() << " bytes";
  }
}

TEST(LineReaderTest, ManyLinesAcrossBufferRefills) {
  std::string content;
  Lines want;
  for (int i = 0; i < 20000; ++i) {
    want.push_back(std::string(static_cast<size_t>(i % 97), static_cast<char>('a' + i % 26)) +
                   std::to_string(i));
    content += want.back() + (i % 3 == 0 ? "\r\n" : "\n");
  }
  EXPECT_TRUE(ReadAll(content) == want);
}

TEST(LineReaderTest, ReadErrorEndsTheReading) {
  FILE* dir = fopen("/", "re");  // opens, but every read fails with EISDIR
  ASSERT_NE(dir, nullptr);
  LineReader reader(dir);
  std::string line;
  EXPECT_FALSE(reader.Next(line));
}

// A file whose reads deliver content a few bytes at a time and then fail
// with EIO once fail_at bytes have been read: a disk or network file system
// failing in the middle of the configuration.
struct FailingFile {
  std::string content;
  size_t fail_at;
  size_t pos = 0;
};

FILE* OpenFailing(FailingFile& f) {
  cookie_io_functions_t io = {};
  io.read = [](void* cookie, char* buf, size_t size) -> ssize_t {
    auto* file = static_cast<FailingFile*>(cookie);
    if (file->pos >= file->fail_at) {
      errno = EIO;
      return -1;
    }
    const size_t n = std::min({size, size_t{7}, file->fail_at - file->pos});
    file->content.copy(buf, n, file->pos);
    file->pos += n;
    return static_cast<ssize_t>(n);
  };
  return fopencookie(&f, "r", io);
}

TEST(LineReaderTest, ReadErrorInTheMiddleEndsTheReadingThere) {
  std::string many;
  Lines many_lines;
  while (many.size() < 70000) {
    many_lines.push_back("line " + std::to_string(many_lines.size()));
    many += many_lines.back() + "\n";
  }
  // The error comes in the middle of a line after the first buffer refill.
  const size_t cut = many.find('\n', 66000) + 4;
  Lines before_cut(many_lines.begin(),
                   many_lines.begin() + (std::count(many.begin(), many.begin() + cut, '\n')));
  before_cut.push_back(
      many.substr(many.rfind('\n', cut - 1) + 1, cut - many.rfind('\n', cut - 1) - 1));
  struct Case {
    std::string content;
    size_t fail_at;
    Lines want;
  } cases[] = {
      // What was read before the error still makes a last line.
      {"a b\nc d\nlast line\nnever read\n", 10, {"a b", "c d", "la"}},
      {"a b\nc d\n", 8, {"a b", "c d"}},
      {"a b\r\nc", 4, {"a b"}},  // a carriage return just before the error goes as at the end
      {"x\n", 0, {}},
      {many, cut, before_cut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail_at);
    FailingFile file{c.content, c.fail_at};
    FILE* f = OpenFailing(file);
    ASSERT_NE(f, nullptr);
    LineReader reader(f);
    Lines lines;
    std::string line;
    while (reader.Next(line)) lines.push_back(line);
    EXPECT_FALSE(reader.Next(line)) << "the reading stays ended";
    EXPECT_TRUE(lines == c.want) << lines.size() << " lines";
    EXPECT_LE(file.pos, c.fail_at);
  }
}

TEST(SplitWordsTest, UnicodeWhiteSpace) {
  using Words = std::vector<std::string_view>;
  struct Case {
    std::string_view text;
    Words want;
  } cases[] = {
      {"", {}},
      {" \t\n\v\f\r", {}},
      {"  text/plain \t cat\t-n  ", {"text/plain", "cat", "-n"}},
      {"a\u0085b\u00a0c\u1680d", {"a", "b", "c", "d"}},
      {"a\u2000b\u200ac\u2028d\u2029e", {"a", "b", "c", "d", "e"}},
      {"a\u202fb\u205fc\u3000d", {"a", "b", "c", "d"}},
      {"\u3000\u00a0a\u3000\u3000", {"a"}},
      // Not White_Space: zero-width space, other letters of the same leads.
      {"a\u200bb \u00a1 \u3001", {"a\u200bb", "\u00a1", "\u3001"}},
      // Invalid UTF-8 is never space: a lone continuation byte, truncated
      // sequences, and a space sequence behind a broken lead.
      {"a\xa0z \xc2 b\xe3\x80", {"a\xa0z", "\xc2", "b\xe3\x80"}},
      {"\xe2\x80 x", {"\xe2\x80", "x"}},
      {"\xf0\xe3\x80\x80x", {"\xf0", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitWords(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace murvex
