#include "syntax/text_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/testing/scratch_dir.h"

namespace murvex::syntax {
namespace {

// Everything the source gives, or the error text.
std::string ReadAll(TextSource& src) {
  std::string out;
  for (;;) {
    Result<bool> more = src.ReadMore(out);
    if (!more.ok()) return "error: " + more.message();
    if (!more.value()) return out;
  }
}

TEST(TextSourceTest, LineEndingsBecomeLineFeedsWhereverBlocksFall) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\rb\r", "a\nb\n"},
      {"a\r\r\nb", "a\n\nb"},
      {"\r\n\r\n", "\n\n"},
      {"\n\r", "\n\n"},
      {"no breaks", "no breaks"},
      {"", ""},
  };
  for (const Case& c : cases) {
    for (size_t block : {size_t{1}, size_t{2}, size_t{3}, TextSource::kBlockSize}) {
      auto src = TextSource::FromString(c.in, block);
      EXPECT_EQ(ReadAll(*src), c.want) << "block " << block;
    }
  }
}

TEST(TextSourceTest, CrAtTheEndOfAFileBlockPairsWithAnLfOpeningTheNext) {
  testing::ScratchDir dir("text-source");
  ASSERT_TRUE(dir.ok());
  const std::string head(TextSource::kBlockSize - 1, 'a');
  struct Case {
    std::string in, want;
  } cases[] = {
      {head + "\r\nb", head + "\nb"},  // CR LF split over two blocks
      {head + "\rb", head + "\nb"},    // lone CR at a block's end
      {head + "\r", head + "\n"},      // lone CR at the end of the file
      {head + "x\r\n", head + "x\n"},
      {head + "\r\n\n", head + "\n\n"},  // only one LF pairs with the CR
      {head + "\r\r\nb", head + "\n\nb"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Write("f", c.in);
    auto src = TextSource::Open(path);
    ASSERT_TRUE(src.ok()) << src.message();
    EXPECT_EQ(ReadAll(*src.value()), c.want);
  }
}

TEST(TextSourceTest, OpenAndReadErrorsNameTheOperationAndPath) {
  testing::ScratchDir dir("text-source");
  ASSERT_TRUE(dir.ok());
  auto missing = TextSource::Open(dir.Path("missing"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message(), "open " + dir.Path("missing") + ": no such file or directory");
  auto directory = TextSource::Open(dir.path());
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.message(), "read " + dir.path() + ": is a directory");
}

TEST(TextSourceTest, AFileThatShrinksWhileReadGivesWhatReadingFoundAndOneThatGrowsItsOldSize) {
  testing::ScratchDir dir("text-source");
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.Write("f", std::string(5 * TextSource::kBlockSize, 'x'));
  auto src = TextSource::Open(path);
  ASSERT_TRUE(src.ok());
  ASSERT_EQ(truncate(path.c_str(), 10), 0);
  std::string got = ReadAll(*src.value());
  // The first block was read before the cut; nothing after it.
  EXPECT_EQ(got, std::string(TextSource::kBlockSize, 'x'));

  // A file longer than a block that grows before its end was read (another
  // process appending to it): the text ends where the file did when opened.
  const std::string first(TextSource::kBlockSize, 'y');
  const std::string grow = dir.Write("g", first + "start\n");
  auto src2 = TextSource::Open(grow);
  ASSERT_TRUE(src2.ok());
  auto append = [](const std::string& p, const char* text) {
    FILE* f = fopen(p.c_str(), "a");
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    fclose(f);
  };
  append(grow, "more\r\n");
  EXPECT_EQ(ReadAll(*src2.value()), first + "start\n");

  // A short file is read to its end when opened, and is the text it was then.
  const std::string small = dir.Write("h", "start\n");
  auto src3 = TextSource::Open(small);
  ASSERT_TRUE(src3.ok());
  append(small, "more\n");
  std::string out;
  ASSERT_TRUE(src3.value()->ReadMore(out).value());
  EXPECT_EQ(out, "start\n");
  EXPECT_TRUE(src3.value()->AtEnd());
  EXPECT_FALSE(src3.value()->ReadMore(out).value());
}

}  // namespace
}  // namespace murvex::syntax
