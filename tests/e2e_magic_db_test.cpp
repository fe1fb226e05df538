// The magic database that murvex writes into the user's data directory: once,
// with the embedded bytes, under the name of the linked libmagic's version,
// replacing other versions' files, and safely when many first runs race.

#include <magic.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e_env.h"

namespace murvex::testing {
namespace {

mode_t CurrentUmask() {
  mode_t m = umask(0);
  umask(m);
  return m;
}

// What murvex's standard error must hold when its detector loads the
// database at path and fails: the warnings that libmagic itself prints while
// it tries the file as magic source text, then the fatal report of its error.
std::string LoadFailure(const std::string& path) {
  fflush(stderr);
  FILE* capture = tmpfile();
  const int saved = dup(2);
  dup2(fileno(capture), 2);
  magic_t m = magic_open(0);
  magic_setflags(m, MAGIC_MIME_TYPE | MAGIC_SYMLINK);
  std::string error = magic_load(m, path.c_str()) == 0 ? "(loads fine)" : magic_error(m);
  magic_close(m);
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string warnings(static_cast<size_t>(ftell(capture)), '\0');
  rewind(capture);
  warnings.resize(fread(warnings.data(), 1, warnings.size(), capture));
  fclose(capture);
  return warnings + Fatal(error);
}

std::string Embedded() { return ReadFile(MURVEX_MAGIC_MGC).value_or("(unreadable)"); }

class MagicDbTest : public MurvexTest {
 protected:
  void SetUp() override {
    MurvexTest::SetUp();
    file_ = WriteFile("f", "");
  }
  RunResult Preview() const { return Murvex({"f"}); }
  std::string file_;
};

TEST_F(MagicDbTest, FirstRunWritesTheEmbeddedDatabase) {
  ExpectOutcome(Preview(), {0, "empty\n", ""});
  const std::string db = DataDir() + "/" + DbName();
  EXPECT_EQ(ListDir(DataDir()), std::vector<std::string>{DbName()});
  EXPECT_TRUE(ReadFile(db) == Embedded()) << db << " differs from " << MURVEX_MAGIC_MGC;
  struct stat st;
  ASSERT_EQ(stat(db.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644 & ~CurrentUmask());
  ASSERT_EQ(stat(DataDir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755 & ~CurrentUmask());
}

TEST_F(MagicDbTest, LaterRunsWriteNothing) {
  ExpectOutcome(Preview(), {0, "empty\n", ""});
  const std::string db = DataDir() + "/" + DbName();
  struct stat before, after;
  ASSERT_EQ(stat(db.c_str(), &before), 0);
  ExpectOutcome(Preview(), {0, "empty\n", ""});
  ASSERT_EQ(stat(db.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
  EXPECT_EQ(ListDir(DataDir()), std::vector<std::string>{DbName()});
}

// An existing file is trusted as it is, so a damaged one reaches libmagic,
// whose complaint ends the run; the file is not rewritten.
TEST_F(MagicDbTest, ExistingFileIsUsedUnchanged) {
  const std::string db = WriteFile(DataDir() + "/" + DbName(), Embedded().substr(0, 1000));
  ExpectOutcome(Preview(), {1, "", LoadFailure(db)});
  EXPECT_EQ(ReadFile(db)->size(), 1000u);
}

TEST_F(MagicDbTest, OtherVersionsAreReplaced) {
  WriteFile(DataDir() + "/540.mgc", "old");
  WriteFile(DataDir() + "/.mgc", "hidden");
  MakeDir(DataDir() + "/539.mgc");
  WriteFile(DataDir() + "/notes.txt", "keep");
  WriteFile(DataDir() + "/x.mgc.bak", "keep");
  ExpectOutcome(Preview(), {0, "empty\n", ""});
  EXPECT_EQ(ListDir(DataDir()), (std::vector<std::string>{DbName(), "notes.txt", "x.mgc.bak"}));
  EXPECT_TRUE(ReadFile(DataDir() + "/" + DbName()) == Embedded());
}

TEST_F(MagicDbTest, OtherVersionsStayWhileTheFileExists) {
  ExpectOutcome(Preview(), {0, "empty\n", ""});
  WriteFile(DataDir() + "/540.mgc", "old");
  ExpectOutcome(Preview(), {0, "empty\n", ""});
  EXPECT_EQ(ListDir(DataDir()), (std::vector<std::string>{"540.mgc", DbName()}));
}

TEST_F(MagicDbTest, RegularFileInTheWay) {
  WriteFile(DataDir(), "not a directory");
  ExpectOutcome(Preview(),
                {1, "",
                 Fatal("We've had issues creating a directory for the libmagic database at " +
                       DataDir() + ", error is: mkdir " + DataDir() + ": not a directory")});
}

// The data home is joined to "/murvex" as text, so a trailing "/" doubles.
TEST_F(MagicDbTest, TrailingSlashShowsInMessages) {
  env_["XDG_DATA_HOME"] = scratch_ + "/data/";
  const std::string dir = scratch_ + "/data//murvex";
  WriteFile(scratch_ + "/data/murvex", "in the way");
  ExpectOutcome(Preview(), {1, "",
                            Fatal("We've had issues creating a directory for the libmagic "
                                  "database at " +
                                  dir + ", error is: mkdir " + dir + ": not a directory")});

  std::filesystem::remove(scratch_ + "/data/murvex");
  WriteFile(scratch_ + "/data/murvex/" + DbName(), "truncated");
  ExpectOutcome(Preview(), {1, "", LoadFailure(dir + "/" + DbName())});
}

TEST_F(MagicDbTest, DataHomeVariable) {
  struct Case {
    const char* value;
    std::string dir;  // where the database must land
  };
  const Case cases[] = {
      {"{S}/data", scratch_ + "/data/murvex"},
      {"~/d", home_ + "/d/murvex"},
      {"data", DataDir()},  // relative: ignored
      {"", DataDir()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string value = c.value;
    if (value.starts_with("{S}")) value = scratch_ + value.substr(3);
    env_["XDG_DATA_HOME"] = value;
    ExpectOutcome(Preview(), {0, "empty\n", ""});
    EXPECT_EQ(ListDir(c.dir), std::vector<std::string>{DbName()});
    std::filesystem::remove_all(c.dir);
  }
  EXPECT_FALSE(Exists(work_ + "/data"));
}

// First runs that race must each get a complete database: none may load a
// half-written file, or fail because another run removed or replaced
// something under it.
void RaceFirstRuns(const RunRequest& req, int runs) {
  std::vector<RunResult> results(runs);
  std::latch start(runs);
  std::vector<std::thread> threads;
  for (int i = 0; i < runs; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      results[i] = RunBinary(req);
    });
  }
  for (std::thread& th : threads) th.join();
  for (int i = 0; i < runs; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    ExpectOutcome(results[i], {0, "empty\n", ""});
  }
}

TEST_F(MagicDbTest, ConcurrentFirstRuns) {
  RaceFirstRuns(Request({"f"}), 50);
  EXPECT_EQ(ListDir(DataDir()), std::vector<std::string>{DbName()});
  EXPECT_TRUE(ReadFile(DataDir() + "/" + DbName()) == Embedded());
}

TEST_F(MagicDbTest, ConcurrentFirstRunsReplacingOtherVersions) {
  WriteFile(DataDir() + "/540.mgc", "old");
  WriteFile(DataDir() + "/541.mgc", "old");
  RaceFirstRuns(Request({"f"}), 50);
  EXPECT_EQ(ListDir(DataDir()), std::vector<std::string>{DbName()});
  EXPECT_TRUE(ReadFile(DataDir() + "/" + DbName()) == Embedded());
}

}  // namespace
}  // namespace murvex::testing
