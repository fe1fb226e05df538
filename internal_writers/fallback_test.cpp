/*
 * Runs the fallback writer against a magic database and a scratch directory shared by the whole
 * suite. The detector is global state, so the tests check two things together: the text or error
 * that comes back, and whether the detector ends up closed or still held by its earlier opener.
 * The last test sends the output to a pipe with no reader.
 */
#include "internal_writers/fallback.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/testing/capture.h"
#include "base/testing/scratch_dir.h"
#include "mimedetect/mimedetect.h"

namespace murvex {
namespace {

constexpr const char* kDb = MURVEX_MAGIC_MGC;

using murvex::testing::Capture;
using murvex::testing::ScratchDir;

// Whether the constructor left the detector closed: only then does a new
// open succeed.
bool DetectorIsClosed() {
  if (!mimedetect::OpenWithPath(kDb, mimedetect::kFlagsMimeType).ok()) return false;
  mimedetect::Close();
  return true;
}

class FallbackWriterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new ScratchDir("fallback");
    ASSERT_TRUE(scratch_->ok());
    std::filesystem::create_directory(Path("dir"));
    scratch_->Write("empty", "");
    std::filesystem::create_symlink(Path("dir"), Path("link-to-dir"));
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }
  // One test leaves its own detector open on purpose; without this, the next open would fail.
  void TearDown() override { mimedetect::Close(); }

  static std::string Path(const std::string& name) { return scratch_->Path(name); }

  static ScratchDir* scratch_;
};

ScratchDir* FallbackWriterTest::scratch_ = nullptr;

TEST_F(FallbackWriterTest, PrintsTheDescriptionAndClosesTheDetector) {
  // "gone" is never created: the failed lookup still arrives as an ok result whose description is
  // the error text. "link-to-dir" reads as its target because links are followed.
  const struct {
    std::string name, line;
  } cases[] = {
      {"dir", "directory\n"},
      {"empty", "empty\n"},
      {"link-to-dir", "directory\n"},
      {"gone", "cannot open `" + Path("gone") + "' (No such file or directory)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result<PreviewWriter> w = NewFallbackWriter(kDb, "ignored/type", Path(c.name));
    ASSERT_TRUE(w.ok()) << w.message();
    EXPECT_TRUE(DetectorIsClosed());
    EXPECT_EQ(Capture(w.value()), c.line);
  }
}

TEST_F(FallbackWriterTest, WriterPrintsTheSameLineEachCall) {
  Result<PreviewWriter> w = NewFallbackWriter(kDb, "", Path("empty"));
  ASSERT_TRUE(w.ok()) << w.message();
  // Both calls share one capture, so a writer that used up its line on the first call would show
  // here.
  EXPECT_EQ(Capture([&](FdWriter& out) {
              EXPECT_TRUE(w.value()(out).ok());
              return w.value()(out);
            }),
            "empty\nempty\n");
}

TEST_F(FallbackWriterTest, BadDatabaseIsAnErrorAndLeavesTheDetectorClosed) {
  const std::string bad = Path("no-such.mgc");
  // The expected message comes from a separate decoder given the same bad path, which avoids
  // hard-coding the library's wording.
  Result<mimedetect::Decoder> want =
      mimedetect::NewDecoderWithPath(bad, mimedetect::kFlagsDescription);
  ASSERT_FALSE(want.ok());
  Result<PreviewWriter> w = NewFallbackWriter(bad, "", Path("dir"));
  ASSERT_FALSE(w.ok());
  EXPECT_EQ(w.message(), want.message());
  EXPECT_TRUE(DetectorIsClosed());
}

TEST_F(FallbackWriterTest, DetectorAlreadyOpenIsAnErrorAndStaysOpen) {
  // These flags differ from the constructor's, so the final "inode/directory", not "directory",
  // shows that the first open is still in force.
  ASSERT_TRUE(mimedetect::OpenWithPath(kDb, mimedetect::kFlagsMimeType).ok());
  Result<PreviewWriter> w = NewFallbackWriter(kDb, "", Path("dir"));
  ASSERT_FALSE(w.ok());
  EXPECT_EQ(w.message(), "cannot open; magic mime db is already open");
  // The opener's detector is untouched, flags and all.
  Result<std::string> type = mimedetect::TypeByFile(Path("dir"));
  ASSERT_TRUE(type.ok()) << type.message();
  EXPECT_EQ(type.value(), "inode/directory");
}

TEST_F(FallbackWriterTest, ReaderGoneIsNotAFailure) {
  Result<PreviewWriter> w = NewFallbackWriter(kDb, "", Path("dir"));
  ASSERT_TRUE(w.ok()) << w.message();
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  // By default, writing to a pipe without a reader raises SIGPIPE and ends the process; ignored,
  // the write fails with an error instead.
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &old), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  Status s;
  {
    FdWriter out(fds[1]);
    s = w.value()(out);
    // Proves the output really failed, so the ok status checked below is not just a successful
    // write.
    EXPECT_FALSE(out.Flush().ok());
  }
  close(fds[1]);
  sigaction(SIGPIPE, &old, nullptr);
  EXPECT_TRUE(s.ok()) << s.message();
}

}  // namespace
}  // namespace murvex
