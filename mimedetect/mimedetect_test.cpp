#include "mimedetect/mimedetect.h"

#include <magic.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "base/testing/scratch_dir.h"

namespace murvex::mimedetect {
namespace {

using murvex::testing::ScratchDir;

constexpr const char* kDb = MURVEX_MAGIC_MGC;

// Fixtures shared by every test: a directory, an empty file, a small text
// file, links to them and a link whose target is missing.
class MimeDetectTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new ScratchDir("mimedetect");
    ASSERT_TRUE(scratch_->ok());
    std::filesystem::create_directory(Path("dir"));
    scratch_->Write("empty", "");
    scratch_->Write("text", "hello\n");
    std::filesystem::create_symlink(Path("dir"), Path("link-to-dir"));
    std::filesystem::create_symlink(Path("empty"), Path("link-to-empty"));
    std::filesystem::create_symlink(Path("gone"), Path("dangling"));
    // A compiled database of an older format: the right magic number, version 16.
    const unsigned char old_header[8] = {0x1c, 0x04, 0x1e, 0xf1, 16, 0, 0, 0};
    scratch_->Write("old.mgc", std::string(std::begin(old_header), std::end(old_header)) +
                                   std::string(2000, '\0'));
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }
  // A failing test must not leave the detector open for the next one.
  void TearDown() override { Close(); }

  static std::string Path(const std::string& name) { return scratch_->Path(name); }
  static std::string CannotOpen(const std::string& path) {
    return "cannot open `" + path + "' (No such file or directory)";
  }

  // The process-wide detector's answer for a fixture, or the error text.
  static std::string TypeOf(const std::string& path) {
    Result<std::string> r = TypeByFile(path);
    return r.ok() ? r.value() : "error: " + r.message();
  }

  static ScratchDir* scratch_;
};

ScratchDir* MimeDetectTest::scratch_ = nullptr;

TEST_F(MimeDetectTest, SecondOpenIsRefusedAndFirstDecoderStillAnswers) {
  ASSERT_TRUE(OpenWithPath(kDb, kFlagsMimeType).ok());
  Status again = OpenWithPath(kDb, kFlagsDescription);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.message(), "cannot open; magic mime db is already open");
  // Still the first decoder, with its flags.
  EXPECT_EQ(TypeOf(Path("dir")), "inode/directory");
}

TEST_F(MimeDetectTest, ReopenWithOtherFlagsAppliesTheNewFlags) {
  ASSERT_TRUE(OpenWithPath(kDb, kFlagsMimeType).ok());
  EXPECT_EQ(TypeOf(Path("dir")), "inode/directory");
  Close();
  ASSERT_TRUE(OpenWithPath(kDb, kFlagsDescription).ok());
  EXPECT_EQ(TypeOf(Path("dir")), "directory");
}

// The database is loaded once: a reopen of the same path after a close
// takes the loaded one, even when the file has since been spoilt; another
// path is loaded afresh.
TEST_F(MimeDetectTest, ReopenOfTheSameDatabaseTakesTheLoadedOne) {
  const std::string copy = Path("copy.mgc"), other = Path("other.mgc");
  std::filesystem::copy_file(kDb, copy, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(kDb, other, std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(OpenWithPath(copy, kFlagsMimeType).ok());
  EXPECT_EQ(TypeOf(Path("dir")), "inode/directory");
  Close();
  scratch_->Write("copy.mgc", "spoilt");
  ASSERT_TRUE(OpenWithPath(copy, kFlagsDescription).ok());
  EXPECT_EQ(TypeOf(Path("dir")), "directory");
  Close();
  scratch_->Write("other.mgc", "spoilt");
  EXPECT_FALSE(OpenWithPath(other, kFlagsMimeType).ok());
  EXPECT_EQ(TypeOf(Path("dir")), "error: magic mime db is not open");
  EXPECT_FALSE(OpenWithPath(copy, kFlagsMimeType).ok());  // no longer kept
}

TEST_F(MimeDetectTest, ForgottenDatabaseIsLoadedAgain) {
  const std::string copy = Path("forgotten.mgc");
  std::filesystem::copy_file(kDb, copy, std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(OpenWithPath(copy, kFlagsMimeType).ok());
  Close();
  ForgetDatabase();
  scratch_->Write("forgotten.mgc", "spoilt");
  EXPECT_FALSE(OpenWithPath(copy, kFlagsMimeType).ok());
  ForgetDatabase();  // with nothing kept: nothing happens
}

TEST_F(MimeDetectTest, EmptyDbPathLoadsTheDefaultDatabase) {
  ASSERT_TRUE(OpenWithPath("", kFlagsMimeType).ok());
  EXPECT_EQ(TypeOf(Path("empty")), "inode/x-empty");
}

TEST_F(MimeDetectTest, BadDbFailsWithLibmagicTextAndStaysClosed) {
  for (const std::string& bad : {Path("no-such.mgc"), Path("old.mgc")}) {
    SCOPED_TRACE(bad);
    // What libmagic itself says about this database.
    magic_t raw = magic_open(0);
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(magic_load(raw, bad.c_str()), 0);
    ASSERT_NE(magic_error(raw), nullptr);
    const std::string want = magic_error(raw);
    magic_close(raw);

    Status s = OpenWithPath(bad, kFlagsMimeType);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.message(), want);
    EXPECT_EQ(TypeOf(Path("dir")), "error: magic mime db is not open");
    ASSERT_TRUE(OpenWithPath(kDb, kFlagsMimeType).ok());
    EXPECT_EQ(TypeOf(Path("dir")), "inode/directory");
    Close();
  }
}

TEST_F(MimeDetectTest, QueryWithoutOpenDecoderIsAnError) {
  EXPECT_EQ(TypeOf(Path("dir")), "error: magic mime db is not open");
  Close();  // closing a closed detector does nothing
  EXPECT_EQ(TypeOf(Path("dir")), "error: magic mime db is not open");
}

TEST_F(MimeDetectTest, TypesWithFlags18And2) {
  struct Case {
    std::string name;
    std::string mime;         // flags 18
    std::string description;  // flags 2
  };
  const Case cases[] = {
      {"gone", CannotOpen(Path("gone")), CannotOpen(Path("gone"))},
      {"dir", "inode/directory", "directory"},
      {"empty", "inode/x-empty", "empty"},
      {"text", "text/plain", "ASCII text"},
      {"link-to-dir", "inode/directory", "directory"},
      {"link-to-empty", "inode/x-empty", "empty"},
      {"dangling", CannotOpen(Path("dangling")), CannotOpen(Path("dangling"))},
  };
  ASSERT_TRUE(OpenWithPath(kDb, kFlagsMimeType).ok());
  for (const Case& c : cases) EXPECT_EQ(TypeOf(Path(c.name)), c.mime) << c.name;
  Close();
  ASSERT_TRUE(OpenWithPath(kDb, kFlagsDescription).ok());
  for (const Case& c : cases) EXPECT_EQ(TypeOf(Path(c.name)), c.description) << c.name;
}

TEST_F(MimeDetectTest, LibmagicFailureIsAnErrorAndTheDetectorStaysOpen) {
  // MAGIC_ERROR turns an unopenable path from a result text into a failure.
  ASSERT_TRUE(OpenWithPath(kDb, kFlagsMimeType | MAGIC_ERROR).ok());
  Result<std::string> r = TypeByFile(Path("gone"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "cannot stat `" + Path("gone") + "' (No such file or directory)");
  EXPECT_EQ(TypeOf(Path("dir")), "inode/directory");
}

// Root reads every file whatever its mode, so as root the check runs in a
// child that has become the unprivileged user nobody.
TEST_F(MimeDetectTest, UnreadableFileIsDescribedNotFailed) {
  const std::string path = scratch_->Write("unreadable", "secret\n");
  ASSERT_EQ(chmod(path.c_str(), 0222), 0);
  ASSERT_EQ(chmod(scratch_->path().c_str(), 0755), 0);
  const auto check = [&path] {
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
    for (int flags : {kFlagsMimeType, kFlagsDescription}) {
      if (!OpenWithPath(kDb, flags).ok()) _exit(3);
      Result<std::string> type = TypeByFile(path);
      Close();
      if (!type.ok()) _exit(4);
      if (type.value() != "writable, regular file, no read permission") {
        fprintf(stderr, "flags %d: %s\n", flags, type.value().c_str());
        _exit(1);
      }
    }
    _exit(0);
  };
  EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
  std::filesystem::remove(path);
}

TEST_F(MimeDetectTest, DecoderIsUsableAloneAndClosesOnce) {
  Result<Decoder> d = NewDecoderWithPath(kDb, kFlagsDescription);
  ASSERT_TRUE(d.ok()) << d.message();
  // The process-wide detector is independent of a decoder made by hand.
  ASSERT_TRUE(OpenWithPath(kDb, kFlagsMimeType).ok());
  Result<std::string> t = d.value().TypeByFile(Path("empty"));
  ASSERT_TRUE(t.ok()) << t.message();
  EXPECT_EQ(t.value(), "empty");
  EXPECT_EQ(TypeOf(Path("empty")), "inode/x-empty");

  d.value().Close();
  EXPECT_EQ(d.value().db, nullptr);
  d.value().Close();
  Result<std::string> after = d.value().TypeByFile(Path("empty"));
  ASSERT_FALSE(after.ok());
  EXPECT_EQ(after.message(), "magic mime db is not open");
}

TEST(MimeDetectVersionTest, IsLibmagicsVersionNumber) { EXPECT_EQ(Version(), magic_version()); }

}  // namespace
}  // namespace murvex::mimedetect
