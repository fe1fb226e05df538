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

  Result<std::string> second = GetDbPath(root_, 544, kData);
  ASSERT_TRUE(second.ok()) << second.message();
  EXPECT_EQ(second.value(), first.value());
  ASSERT_EQ(stat(second.value().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(ReadFile(second.value()), kData);
}

// Only a file that holds the database is used: one cut short, emptied or
// overwritten would make every run fail or type everything as "data".
TEST_F(GetDbPathTest, DamagedFileIsWrittenAfresh) {
  const std::string data = std::string(376, 'h') + std::string(4000, 'b');
  std::string wrong_header = data;
  wrong_header[100] = 'x';
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"cut short", data.substr(0, 1000)},
      {"one byte more", data + "!"},
      {"same size, other header", wrong_header},
      {"random bytes", std::string(data.size(), '\x9c')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = DataDir({"540.mgc"});
    WriteFile(dir + "/544.mgc", c.content);
    Result<std::string> path = GetDbPath(root_, 544, data);
    ASSERT_TRUE(path.ok()) << path.message();
    EXPECT_EQ(path.value(), dir + "/544.mgc");
    EXPECT_TRUE(ReadFile(dir + "/544.mgc") == data);
    EXPECT_EQ(Mode(dir + "/544.mgc"), 0644u);
    EXPECT_EQ(Entries(dir), Names{"544.mgc"});  // written exactly as a missing one is
    fs::remove_all(dir);
  }

  // Size and header are what is compared: a body that differs goes unseen.
  std::string dir = DataDir({});
  std::string other_body = data;
  other_body[2000] = 'x';
  WriteFile(dir + "/544.mgc", other_body);
  ASSERT_TRUE(GetDbPath(root_, 544, data).ok());
  EXPECT_TRUE(ReadFile(dir + "/544.mgc") == other_body);
}

TEST_F(GetDbPathTest, EntryUnderOurNameThatIsNoRegularFile) {
  std::string dir = DataDir({"540.mgc"});
  fs::create_directory(dir + "/7.mgc");
  ASSERT_EQ(mkfifo((dir + "/8.mgc").c_str(), 0644), 0);  // must not be opened: it would block
  for (int version : {7, 8}) {
    const std::string file = dir + "/" + std::to_string(version) + ".mgc";
    Result<std::string> path = GetDbPath(root_, version, kData);
    ASSERT_FALSE(path.ok());
    EXPECT_EQ(path.message(), "The libmagic database at " + file +
                                  " is not a regular file: remove it or move it away");
  }
  EXPECT_EQ(Entries(dir), (Names{"540.mgc", "7.mgc", "8.mgc"}));
}

// A link to a complete copy is as good as the copy.
TEST_F(GetDbPathTest, LinkToAGoodCopyIsUsed) {
  std::string dir = DataDir({});
  WriteFile(root_ + "/copy", kData);
  ASSERT_EQ(symlink((root_ + "/copy").c_str(), (dir + "/544.mgc").c_str()), 0);
  Result<std::string> path = GetDbPath(root_, 544, kData);
  ASSERT_TRUE(path.ok()) << path.message();
  EXPECT_TRUE(fs::is_symlink(dir + "/544.mgc"));
}

TEST_F(GetDbPathTest, RemovesTheOtherMgcEntriesFirst) {
  std::string dir = DataDir({"540.mgc", ".old.mgc", "notes.txt", "x.mgc.bak"});
  ASSERT_EQ(symlink("/nonexistent", (dir + "/link.mgc").c_str()), 0);
  // Only regular files and links are old databases: a directory, even an
  // empty one, or a FIFO under such a name is left alone.
  fs::create_directory(dir + "/.mgc");
  fs::create_directory(dir + "/old.mgc");
  WriteFile(dir + "/old.mgc/inside", "x");
  ASSERT_EQ(mkfifo((dir + "/fifo.mgc").c_str(), 0644), 0);

  Result<std::string> path = GetDbPath(root_, 544, kData);
  ASSERT_TRUE(path.ok()) << path.message();
  EXPECT_EQ(Entries(dir),
            (Names{".mgc", "544.mgc", "fifo.mgc", "notes.txt", "old.mgc", "x.mgc.bak"}));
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

// Root may write anywhere, so the permission cases run in a child that is
// the unprivileged user nobody (or the user running the tests); the data
// home and what is in it belong to the test. The child exits 0 when every
// case gave the message it should and left the directory as it was.
TEST_F(GetDbPathTest, NoPermission) {
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  const std::string locked = root_ + "/locked";     // 0555: no new entries
  const std::string dir = locked + "/murvex";       // 0555, holding an old database
  const std::string bare = root_ + "/bare/murvex";  // 0555, empty
  fs::create_directories(dir);
  fs::create_directories(bare);
  WriteFile(dir + "/540.mgc", "old");
  for (const std::string& d : {dir, bare, locked}) ASSERT_EQ(chmod(d.c_str(), 0555), 0);
  struct Case {
    std::string home, want;
  } cases[] = {
      {locked + "/sub", "We've had issues creating a directory for the libmagic database at " +
                            locked + "/sub/murvex, error is: mkdir " + locked +
                            "/sub: permission denied"},
      {locked, "remove " + dir + "/540.mgc: permission denied"},
      {root_ + "/bare", "Could not create a copy of libmagic database at " + bare +
                            "/544.mgc, error is: open " + bare + "/544.mgc: permission denied"},
  };
  const auto check = [&] {
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
    for (const Case& c : cases) {
      Result<std::string> path = GetDbPath(c.home, 544, kData);
      if (path.ok() || path.message() != c.want) {
        fprintf(stderr, "got %s\n", path.ok() ? path.value().c_str() : path.message().c_str());
        _exit(1);
      }
    }
    _exit(0);
  };
  EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Entries(dir), Names{"540.mgc"});
  EXPECT_EQ(Entries(bare), Names{});
  EXPECT_EQ(Entries(locked), Names{"murvex"});
  for (const std::string& d : {dir, bare, locked}) chmod(d.c_str(), 0755);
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
