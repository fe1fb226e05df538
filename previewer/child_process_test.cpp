#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "base/testing/file_util.h"
#include "base/testing/scratch_dir.h"
#include "previewer/child_process.h"

namespace murvex {
namespace {

using murvex::testing::ScratchDir;
using murvex::testing::ScratchFile;
using murvex::testing::WriteFile;

std::string Outcome(const ChildOutcome& c) {
  if (!c.started()) return "<not started>";
  return c.outcome().ok() ? "<ok>" : c.outcome().message();
}

ChildOutcome Shell(const std::string& script, int out_fd = 1) {
  return RunChild("/bin/sh", {"sh", "-c", script}, out_fd);
}

TEST(ExitOutcomeTest, WaitStatusTexts) {
  struct Case {
    int status;
    const char* want;
  } cases[] = {
      {W_EXITCODE(0, 0), "<ok>"},
      {W_EXITCODE(2, 0), "exit status 2"},
      {W_EXITCODE(255, 0), "exit status 255"},
      {W_EXITCODE(0, SIGHUP), "signal: hangup"},
      {W_EXITCODE(0, SIGABRT), "signal: aborted"},
      {W_EXITCODE(0, SIGPIPE), "signal: broken pipe"},
      {W_EXITCODE(0, SIGSTOP), "signal: stopped (signal)"},
      {W_EXITCODE(0, SIGURG), "signal: urgent I/O condition"},
      {W_EXITCODE(0, SIGSYS), "signal: bad system call"},
      {W_EXITCODE(0, 32), "signal: signal 32"},
      {W_EXITCODE(0, SIGRTMAX), "signal: signal 64"},
      {W_EXITCODE(0, SIGSEGV) | WCOREFLAG, "signal: segmentation fault (core dumped)"},
  };
  for (const Case& c : cases) {
    Status s = ExitOutcome(c.status);
    EXPECT_EQ(s.ok() ? "<ok>" : s.message(), c.want) << c.status;
  }
}

TEST(RunChildTest, OutcomeOfRealCommands) {
  // murvex ignores SIGPIPE; the child must still die of it.
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  struct Case {
    const char* script;
    const char* want;
  } cases[] = {
      {"exit 0", "<ok>"},
      {"exit 2", "exit status 2"},
      {"kill -PIPE $$", "signal: broken pipe"},
      {"kill -KILL $$", "signal: killed"},
  };
  for (const Case& c : cases) EXPECT_EQ(Outcome(Shell(c.script)), c.want) << c.script;
  sigaction(SIGPIPE, &old, nullptr);
}

// murvex ignores SIGPIPE and SIGXFSZ for its own writes; the command must
// die of them as usual, and so must what it starts: a yes in a pipeline
// that head has left ends by the signal (status 128 + 13), not with an error.
TEST(RunChildTest, SignalsThatMurvexIgnoresAreDefaultInTheCommand) {
  struct sigaction ignore = {}, old_pipe = {}, old_fsize = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old_pipe);
  sigaction(SIGXFSZ, &ignore, &old_fsize);
  ScratchFile out("murvex-sigpipe");
  EXPECT_EQ(
      Outcome(Shell("exec 3>&1; { yes; echo \"yes: $?\" >&3; } | head -c 1 >/dev/null", out.fd())),
      "<ok>");
  EXPECT_EQ(out.Contents(), "yes: 141\n");

  // yes dies of SIGPIPE (it would exit with status 1 on EPIPE): no failure
  // when the output's reader has gone, an error while it is still there.
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  EXPECT_EQ(Outcome(Shell("kill -PIPE $$", p[1])), "signal: broken pipe");
  close(p[0]);
  EXPECT_EQ(Outcome(RunChild("/usr/bin/yes", {"yes"}, p[1])), "<ok>");
  EXPECT_EQ(Outcome(Shell("kill -TERM $$", p[1])), "signal: terminated");
  close(p[1]);
  ScratchDir dir("murvex-fsize");
  ASSERT_TRUE(dir.ok());
  EXPECT_EQ(Outcome(Shell("ulimit -f 1; exec yes >" + dir.Path("big"))),
            "signal: file size limit exceeded");
  sigaction(SIGPIPE, &old_pipe, nullptr);
  sigaction(SIGXFSZ, &old_fsize, nullptr);
}

// A signal that ends murvex while it waits goes to the command's process
// group, and murvex ends by it once the command has ended; one that murvex
// was started with ignored stays ignored and reaches nobody.
TEST(RunChildTest, EndingSignalsArePassedOnUnlessIgnored) {
  ScratchDir dir("murvex-forward");
  ASSERT_TRUE(dir.ok());
  const std::string pids = dir.Path("pids");
  const auto run = [](bool ignore, const std::string& script) {
    if (ignore) signal(SIGTERM, SIG_IGN);
    _exit(Outcome(Shell(script)) == "exit status 5" ? 0 : 1);
  };
  // The command signals its parent, the process running RunChild, and waits
  // for a long sleep: only the passed-on signal ends both early.
  EXPECT_EXIT(run(false, "sleep 30 & echo $$ $! >" + pids + "; kill -TERM $PPID; wait; exit 5"),
              ::testing::KilledBySignal(SIGTERM), "");
  std::ifstream in(pids);
  pid_t shell = 0, sleeper = 0;
  ASSERT_TRUE(in >> shell >> sleeper);
  for (pid_t p : {shell, sleeper}) {
    // The shell was reaped by RunChild; the sleep, orphaned, has ended too
    // (a zombie until whoever inherited it reaps it).
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
      std::ifstream stat("/proc/" + std::to_string(p) + "/stat");
      std::string pid_field, name, state;
      gone = !(stat >> pid_field >> name >> state) || state == "Z";
      if (!gone) usleep(10000);
    }
    EXPECT_TRUE(gone) << "process " << p << " outlived the signal";
    if (!gone) kill(p, SIGKILL);
  }
  EXPECT_EXIT(run(true, "kill -TERM $PPID; exit 5"), ::testing::ExitedWithCode(0), "");
}

TEST(RunChildTest, CoreDump) {
  ScratchDir dir("murvex-core");
  ASSERT_TRUE(dir.ok());
  const std::string script = "cd " + dir.path() + " && ulimit -c unlimited && kill -ABRT $$";
  const std::string got = Outcome(Shell(script));
  EXPECT_TRUE(dir.Remove());
  if (got == "signal: aborted") GTEST_SKIP() << "this system leaves no core dumps";
  EXPECT_EQ(got, "signal: aborted (core dumped)");
}

TEST(RunChildTest, StreamsAndArgumentZero) {
  ScratchFile out("murvex-spawn");
  // Standard input is /dev/null: cat ends at once and read sees end of file.
  ASSERT_EQ(Outcome(Shell("cat; read x; echo \"read=$? $0\"; readlink /proc/self/fd/0", out.fd())),
            "<ok>");
  EXPECT_EQ(out.Contents(), "read=1 sh\n/dev/null\n");

  ScratchFile named("murvex-spawn");
  ASSERT_EQ(Outcome(RunChild("/bin/sh", {"my-name", "-c", "echo $0"}, named.fd())), "<ok>");
  EXPECT_EQ(named.Contents(), "my-name\n");
}

TEST(RunChildTest, NotStartable) {
  ScratchDir dir("murvex-nostart");
  ASSERT_TRUE(dir.ok());
  const std::string plain = dir.Write("plain", "echo hi\n");
  // No "#!" line: the kernel cannot run it.
  const std::string script = dir.Write("script", "echo hi\n");
  chmod(plain.c_str(), 0644);  // without any execute bit even root cannot run it
  chmod(script.c_str(), 0755);
  for (const std::string& program : {dir.Path("missing"), dir.path(), plain, script}) {
    EXPECT_EQ(Outcome(RunChild(program, {"x"}, 1)), "<not started>") << program;
  }
  EXPECT_TRUE(dir.Remove());
}

class LookPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    root_ = scratch_.path();
    for (const char* d : {"/a", "/b", "/a/tool-dir"}) mkdir((root_ + d).c_str(), 0755);
    Touch("/a/tool", 0644);  // not executable
    Touch("/b/tool", 0755);
    Touch("/b/tool-dir", 0700);
    Touch("/here", 0100);  // one execute bit is enough
  }
  void TearDown() override { EXPECT_TRUE(scratch_.Remove()); }
  void Touch(const std::string& rel, mode_t mode) {
    WriteFile(root_ + rel, "#!/bin/sh\n");
    chmod((root_ + rel).c_str(), mode);
  }
  ScratchDir scratch_{"murvex-path"};
  std::string root_;
};

TEST_F(LookPathTest, Candidates) {
  const std::string a = root_ + "/a", b = root_ + "/b";
  struct Case {
    std::string word, path;
    std::optional<std::string> want;
  } cases[] = {
      {"tool", a + ":" + b, b + "/tool"},          // non-executable passed over
      {"tool-dir", a + ":" + b, b + "/tool-dir"},  // directory passed over
      {"tool", a, std::nullopt},
      {"absent", a + ":" + b, std::nullopt},
      {"./not-there", "", "./not-there"},  // a word with "/" is the program
      {"a/tool", b, "a/tool"},
      {"tool", "", std::nullopt},  // empty PATH names no directory
  };
  for (const Case& c : cases) EXPECT_EQ(LookPath(c.word, c.path.c_str()), c.want) << c.word;
  EXPECT_EQ(LookPath("tool", nullptr), std::nullopt);
}

TEST_F(LookPathTest, EmptyElementIsTheCurrentDirectory) {
  char* old = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(root_.c_str()), 0);
  const std::string b = root_ + "/b";
  EXPECT_EQ(LookPath("here", (b + ":").c_str()), "./here");
  EXPECT_EQ(LookPath("here", (":" + b).c_str()), "./here");
  EXPECT_EQ(LookPath("here", (b + "::" + b).c_str()), "./here");
  EXPECT_EQ(LookPath("here", b.c_str()), std::nullopt);
  EXPECT_EQ(chdir(old), 0);
  free(old);
}

}  // namespace
}  // namespace murvex
