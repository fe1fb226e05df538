#include "cmd/murvex/magic_db_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/testing/file_util.h"
#include "base/testing/scratch_dir.h"

namespace murvex {
namespace {

namespace fs = std::filesystem;
using murvex::testing::ReadFile;
using murvex::testing::ScratchDir;
using murvex::testing::WriteFile;
using Names = std::set<std::string>;

Names Entries(const std::string& dir) {
  Names names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
  return names;
}

mode_t Mode(const std::string& path) {
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A scratch data home under a fresh temporary directory, with umask 022.
class GetDbPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_umask_ = umask(022);
    ASSERT_TRUE(scratch_.ok());
    root_ = scratch_.path();
  }
  void TearDown() override { umask(old_umask_); }

  // A data directory that already exists, holding the given files.
  std::string DataDir(std::initializer_list<std::string> files) {
    std::string dir = root_ + "/murvex";
    fs::create_directories(dir);
    for (const std::string& f : files) WriteFile(dir + "/" + f, "old " + f);
    return dir;
  }

  static constexpr std::string_view kData{"compiled\0magic\xff", 15};
  mode_t old_umask_ = 0;
  ScratchDir scratch_{"magic_db_file_test"};
  std::string root_;
};

TEST_F(GetDbPathTest, FirstRunCreatesTheDirectoriesAndWritesTheData) {
  // Characters that a pattern would give meaning to are taken literally.
  std::string home = root_ + "/a[b]*?/share";
  Result<std::string> path = GetDbPath(home, 544, kData);
  ASSERT_TRUE(path.ok()) << path.message();
  EXPECT_EQ(path.value(), home + "/murvex/544.mgc");
  EXPECT_EQ(ReadFile(path.value()), kData);
  EXPECT_EQ(Mode(path.value()), 0644u);
  EXPECT_EQ(Mode(root_ + "/a[b]*?"), 0755u);
  EXPECT_EQ(Mode(home), 0755u);
  EXPECT_EQ(Mode(home + "/murvex"), 0755u);
  EXPECT_EQ(Entries(home + "/murvex"), Names{"544.mgc"});
}

TEST_F(GetDbPathTest, DataHomeIsJoinedWithoutNormalising) {
  Result<std::string> path = GetDbPath(root_ + "/x/", 12, kData);
  ASSERT_TRUE(path.ok()) << path.message();
  EXPECT_EQ(path.value(), root_ + "/x//murvex/12.mgc");
  EXPECT_EQ(ReadFile(root_ + "/x/murvex/12.mgc"), kData);
}

TEST_F(GetDbPathTest, EmbeddedDatabaseIsTheBuildsCompiledMagic) {
  std::string want = ReadFile(MURVEX_MAGIC_MGC).value_or("");
  ASSERT_FALSE(want.empty());
  EXPECT_TRUE(EmbeddedMagicDb() == want);  // not EXPECT_EQ: a mismatch would print megabytes

  Result<std::string> path = GetDbPath(root_, 544);
  ASSERT_TRUE(path.ok()) << path.message();
  EXPECT_TRUE(ReadFile(path.value()) == want);
}

TEST_F(GetDbPathTest, SecondRunWritesNothing) {
  Result<std::string> first = GetDbPath(root_, 544, kData);
  ASSERT_TRUE(first.ok()) << first.message();
  struct stat before, after;
  ASSERT_EQ(stat(first.value().c_str(), &before), 0);

  Result<std::string> second = GetDbPath(root_, 544, "other data");
  ASSERT_TRUE(second.ok()) << second.message();
  EXPECT_EQ(second.value(), first.value());
  ASSERT_EQ(stat(second.value().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(ReadFile(second.value()), kData);
}

TEST_F(GetDbPathTest, AnExistingFileIsUsedAsItIs) {
  std::string dir = DataDir({"540.mgc", "544.mgc"});
  WriteFile(dir + "/544.mgc", "trunc");
  Result<std::string> path = GetDbPath(root_, 544, kData);
  ASSERT_TRUE(path.ok()) << path.message();
  EXPECT_EQ(path.value(), dir + "/544.mgc");
  EXPECT_EQ(ReadFile(dir + "/544.mgc"), "trunc");
  EXPECT_EQ(Entries(dir), (Names{"540.mgc", "544.mgc"}));

  // Any kind of entry counts, a directory too.
  fs::create_directory(dir + "/7.mgc");
  path = GetDbPath(root_, 7, kData);
  ASSERT_TRUE(path.ok()) << path.message();
  EXPECT_EQ(path.value(), dir + "/7.mgc");
  EXPECT_TRUE(fs::is_directory(dir + "/7.mgc"));
}

TEST_F(GetDbPathTest, RemovesTheOtherMgcEntriesFirst) {
  std::string dir = DataDir({"540.mgc", ".old.mgc", "notes.txt", "x.mgc.bak"});
  fs::create_directory(dir + "/.mgc");  // an empty directory goes as well
  ASSERT_EQ(symlink("/nonexistent", (dir + "/link.mgc").c_str()), 0);

  Result<std::string> path = GetDbPath(root_, 544, kData);
  ASSERT_TRUE(path.ok()) << path.message();
  EXPECT_EQ(Entries(dir), (Names{"544.mgc", "notes.txt", "x.mgc.bak"}));
  EXPECT_EQ(ReadFile(dir + "/544.mgc"), kData);
}

TEST_F(GetDbPathTest, DanglingLinkUnderOurNameIsReplaced) {
  std::string dir = DataDir({});
  ASSERT_EQ(symlink((dir + "/elsewhere").c_str(), (dir + "/544.mgc").c_str()), 0);
  Result<std::string> path = GetDbPath(root_, 544, kData);
  ASSERT_TRUE(path.ok()) << path.message();
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir + "/544.mgc")));
  EXPECT_EQ(ReadFile(dir + "/544.mgc"), kData);
  EXPECT_EQ(Entries(dir), Names{"544.mgc"});
}

TEST_F(GetDbPathTest, FirstFailedRemovalEndsTheRun) {
  std::string dir = DataDir({"a.mgc", "c.mgc"});
  fs::create_directory(dir + "/b.mgc");
  WriteFile(dir + "/b.mgc/inside", "x");

  Result<std::string> path = GetDbPath(root_, 544, kData);
  ASSERT_FALSE(path.ok());
  EXPECT_EQ(path.message(), "remove " + dir + "/b.mgc: directory not empty");
  EXPECT_EQ(Entries(dir), (Names{"b.mgc", "c.mgc"}));
}

TEST_F(GetDbPathTest, NonDirectoryInTheWay) {
  WriteFile(root_ + "/murvex", "a file");
  Result<std::string> path = GetDbPath(root_ + "/", 544, kData);
  ASSERT_FALSE(path.ok());
  EXPECT_EQ(path.message(), "We've had issues creating a directory for the libmagic database at " +
                                root_ + "//murvex, error is: mkdir " + root_ +
                                "//murvex: not a directory");

  // A file further up: the mkdir that failed is the one named.
  WriteFile(root_ + "/plain", "a file");
  path = GetDbPath(root_ + "/plain/share", 544, kData);
  ASSERT_FALSE(path.ok());
  EXPECT_EQ(path.message(), "We've had issues creating a directory for the libmagic database at " +
                                root_ + "/plain/share/murvex, error is: mkdir " + root_ +
                                "/plain: not a directory");
}

// Lowers the file-size limit so that writes fail part-way, for root too.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved_;
    lower.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &lower) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
  bool ok_ = false;
};

TEST_F(GetDbPathTest, FailedWriteLeavesNoPartialFile) {
  std::string dir = DataDir({"540.mgc"});
  std::string data(256 * 1024, 'm');
  Result<std::string> path = Error{"not run"};
  {
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.ok());
    path = GetDbPath(root_, 544, data);
  }
  ASSERT_FALSE(path.ok());
  std::string file = dir + "/544.mgc";
  EXPECT_EQ(path.message(), "Could not create a copy of libmagic database at " + file +
                                ", error is: write " + file + ": file too large");
  // The old version's removal is done; nothing half-written is left.
  EXPECT_EQ(Entries(dir), Names{});

  // The next run, without the limit, succeeds.
  path = GetDbPath(root_, 544, data);
  ASSERT_TRUE(path.ok()) << path.message();
  EXPECT_TRUE(ReadFile(file) == data);
}

}  // namespace
}  // namespace murvex
