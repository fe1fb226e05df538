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

// A damaged database file (cut short, emptied, random bytes: a full disk
// or a crash long ago) is written afresh instead of failing every run or
// typing everything as "data".
TEST_F(MagicDbTest, DamagedFileIsReplaced) {
  const std::string db = DataDir() + "/" + DbName();
  const std::string embedded = Embedded();
  std::string random(embedded.size(), '\0');
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 2654435761u) >> 13);
  WriteFile("image.png",
            std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 29));
  const std::pair<const char*, std::string> cases[] = {
      {"cut short", embedded.substr(0, 1000)},
      {"empty", ""},
      {"random bytes", random},
      {"header only", embedded.substr(0, 376)},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    WriteFile(db, content);
    RunResult r = Murvex({"image.png"});
    EXPECT_EQ(r.Describe(), "exit 0");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, 15), "PNG image data,") << r.out;
    EXPECT_TRUE(ReadFile(db) == embedded);
    EXPECT_EQ(ListDir(DataDir()), std::vector<std::string>{DbName()});
  }
  // Something that is not a file under that name is not ours to replace.
  std::filesystem::remove(db);
  MakeDir(db);
  ExpectOutcome(Preview(), {1, "",
                            Fatal("The libmagic database at " + db +
                                  " is not a regular file: remove it or move it away")});
}

TEST_F(MagicDbTest, OtherVersionsAreReplaced) {
  WriteFile(DataDir() + "/540.mgc", "old");
  WriteFile(DataDir() + "/.mgc", "hidden");
  MakeDir(DataDir() + "/539.mgc");
  WriteFile(DataDir() + "/notes.txt", "keep");
  WriteFile(DataDir() + "/x.mgc.bak", "keep");
  // A directory named like an old database is none: it is left alone.
  MakeDir(DataDir() + "/old.mgc");
  WriteFile(DataDir() + "/old.mgc/inside", "keep");
  ExpectOutcome(Preview(), {0, "empty\n", ""});
  EXPECT_EQ(ListDir(DataDir()),
            (std::vector<std::string>{"539.mgc", DbName(), "notes.txt", "old.mgc", "x.mgc.bak"}));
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
  MakeDir(scratch_ + "/data/murvex/" + DbName());
  ExpectOutcome(Preview(), {1, "",
                            Fatal("The libmagic database at " + dir + "/" + DbName() +
                                  " is not a regular file: remove it or move it away")});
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
