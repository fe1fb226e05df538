// Faults from outside: a run killed while it provisions the database, a full
// disk, an output that cannot be written, a parent that ignores SIGCHLD, a
// file manager that ends a run whose command blocks, and files that are no
// regular files. Each must end in the preview or a clear message: never a
// crash, a hang, an orphan or a partial database.

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e_env.h"

namespace murvex::testing {
namespace {

std::string Embedded() { return ReadFile(MURVEX_MAGIC_MGC).value_or("(unreadable)"); }

// A first run killed at any moment leaves either nothing or the complete
// database, never a temporary file or a partial copy.
TEST_F(MurvexTest, KilledFirstRunsLeaveNothingBehind) {
  WriteFile("f", "");
  const RunRequest req = Request({"f"});
  int complete = 0;
  for (int i = 0; i < 40; ++i) {
    std::filesystem::remove_all(DataDir());
    const pid_t pid = StartBinary(req);
    ASSERT_GT(pid, 0);
    // From at once to well past the write of the 7 MB copy.
    std::this_thread::sleep_for(std::chrono::microseconds(250 * i));
    kill(pid, SIGKILL);
    int status;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::vector<std::string> left = ListDir(DataDir());
    SCOPED_TRACE("killed after " + std::to_string(250 * i) + " us");
    if (left.empty()) continue;
    ASSERT_EQ(left, std::vector<std::string>{DbName()});
    EXPECT_TRUE(ReadFile(DataDir() + "/" + DbName()) == Embedded());
    ++complete;
  }
  RecordProperty("runs_that_finished_the_copy", complete);
  // The next run still works.
  ExpectOutcome(Murvex({"f"}), {0, "empty\n", ""});
}

// A disk that fills up while the database is written (here a file-size
// limit, which works for root too) gives the write's error and leaves no
// partial file; the next run with room succeeds.
TEST_F(MurvexTest, DiskFullWhileWritingTheDatabase) {
  WriteFile("f", "");
  WriteFile(DataDir() + "/540.mgc", "old");
  RunRequest req = Request({});
  // The shell lowers the limit (in 512-byte blocks) and becomes murvex.
  req.path = "/bin/sh";
  req.argv = {"sh", "-c", "ulimit -f 2048; exec \"$0\" \"$@\"", MURVEX_BINARY, "f"};
  const std::string db = DataDir() + "/" + DbName();
  ExpectOutcome(RunBinary(req),
                {1, "",
                 std::string(MURVEX_BINARY) + ": Could not create a copy of libmagic database at " +
                     db + ", error is: write " + db + ": file too large\n"});
  EXPECT_EQ(ListDir(DataDir()), std::vector<std::string>{});
  ExpectOutcome(Murvex({"f"}), {0, "empty\n", ""});
  EXPECT_TRUE(ReadFile(db) == Embedded());
}

// Output that cannot be written is a failure, reported once; a reader that
// closed the pipe is not (it chose to stop reading).
TEST_F(MurvexTest, FailedOutputWrites) {
  WriteFile("f", "");
  const std::vector<std::string> runs[] = {{"f"}, {"--version"}, {"--help"}};
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args[0]);
    RunRequest full = Request(args);
    full.stdout_path = "/dev/full";
    ExpectOutcome(RunBinary(full), {1, "", Fatal("write /dev/stdout: no space left on device")});
    RunRequest closed = Request(args);
    closed.stdout_reader_closed = true;
    ExpectOutcome(RunBinary(closed), {0, "", ""});
  }
}

// Ignoring SIGCHLD makes the kernel reap children unasked; murvex must
// still learn its command's outcome.
TEST_F(MurvexTest, ParentThatIgnoresSigchld) {
  WriteFile("f", "");
  RunRequest req = Request({});
  req.path = "/usr/bin/perl";
  req.argv = {"perl",
              "-e",
              "$SIG{CHLD} = 'IGNORE'; exec {$ARGV[0]} @ARGV[1 .. $#ARGV]",
              MURVEX_BINARY,
              "murvex",
              "-c",
              Rules(". printf [%s] %murvex-filename%\n"),
              "f"};
  ExpectOutcome(RunBinary(req), {0, "[f]", ""});
  req.argv.back() = "--";
  req.argv.push_back("f");
  req.argv[6] = Rules(". sh: exit 3; : %murvex-filename%\n");
  ExpectOutcome(RunBinary(req), {1, "", Fatal("exit status 3")});
}

// A file manager ends a run whose command blocks (cat on a FIFO that no one
// writes): the command must end with it, not live on as an orphan holding
// the preview pipe, and murvex must end as that signal ends a process.
TEST_F(MurvexTest, EndingSignalReachesTheCommand) {
  ASSERT_EQ(mkfifo((work_ + "/evil.md").c_str(), 0644), 0);
  const std::string rules =
      Rules("fpath \\.md$ sh: echo $$ $PPID >pids; exec cat %murvex-filename%\n");
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    std::filesystem::remove(work_ + "/pids");
    RunRequest req = Request({"-c", rules, "evil.md"});
    req.timeout_seconds = 20;
    pid_t command = 0;
    std::thread killer([&] {
      pid_t murvex = 0;
      for (int i = 0; i < 2000 && murvex == 0; ++i) {
        std::ifstream in(work_ + "/pids");
        if (!(in >> command >> murvex)) murvex = 0;
        if (murvex == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      // Give the shell time to become cat.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (murvex > 0) kill(murvex, sig);
    });
    const RunResult r = RunBinary(req);
    killer.join();
    ASSERT_GT(command, 0) << "the command never started";
    EXPECT_FALSE(r.timed_out) << "something still held the output";
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.term_signal, sig) << r.Describe();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // Reaped by murvex before it ended: no such process any more.
    EXPECT_EQ(kill(command, 0), -1) << "the command outlived murvex";
    EXPECT_EQ(errno, ESRCH);
    if (kill(command, 0) == 0) kill(command, SIGKILL);
  }
}

// The command name of process pid and its state as /proc/PID/stat gives
// it; nullopt once the process is gone.
struct ProcessInfo {
  std::string name;
  char state;
};
std::optional<ProcessInfo> ReadProcess(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  const std::optional<std::string> stat = ReadFile(dir + "/stat");
  const std::optional<std::string> comm = ReadFile(dir + "/comm");
  // "PID (NAME) STATE ...": the name may hold blanks and parentheses.
  const size_t close = stat ? stat->rfind(") ") : std::string::npos;
  if (!comm || close == std::string::npos || close + 2 >= stat->size()) return std::nullopt;
  return ProcessInfo{comm->substr(0, comm->find('\n')), (*stat)[close + 2]};
}

// A file manager that drops its previewer with SIGKILL gives murvex no
// chance to pass a signal on: the command (cat on a FIFO that no one
// writes) must die with it all the same, not live on with a new parent,
// holding the preview pipe. The command is murvex's own child: a script run
// directly, or the shell of a shell rule, that writes its process id and
// becomes cat.
TEST_F(MurvexTest, CommandDiesWithAKilledMurvex) {
  ASSERT_EQ(mkfifo((work_ + "/evil.md").c_str(), 0644), 0);
  const std::string script = WriteFile("show-pid-then-cat", "#!/bin/sh\necho $$ >pid\nexec cat \"$@\"\n");
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  const std::pair<const char*, std::string> rules[] = {
      {"direct", "fpath \\.md$ " + script + " %murvex-filename%\n"},
      {"shell", "fpath \\.md$ sh: echo $$ >pid; exec cat %murvex-filename%\n"},
  };
  for (const auto& [mode, rule] : rules) {
    SCOPED_TRACE(mode);
    std::filesystem::remove(work_ + "/pid");
    const pid_t murvex = StartBinary(Request({"-c", Rules(rule), "evil.md"}));
    ASSERT_GT(murvex, 0);
    pid_t command = 0;
    bool cat = false;
    for (int i = 0; i < 2000 && !cat; ++i) {
      std::ifstream in(work_ + "/pid");
      if (command == 0 && !(in >> command)) command = 0;
      const std::optional<ProcessInfo> p = command > 0 ? ReadProcess(command) : std::nullopt;
      cat = p && p->name == "cat";
      if (!cat) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(murvex, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(murvex, &status, 0), murvex);
    ASSERT_TRUE(cat) << "the command never became cat";
    // Gone, or a zombie until whoever inherited it reaps it. A generous
    // bound on the tries: the signal is sent as murvex ends.
    bool gone = false;
    for (int i = 0; i < 1000 && !gone; ++i) {
      const std::optional<ProcessInfo> p = ReadProcess(command);
      gone = !p || p->state == 'Z' || p->state == 'X' || p->name != "cat";
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the command outlived murvex";
    if (!gone) kill(command, SIGKILL);
  }
}

// Files that are no regular files get their description, at once: none is
// opened for reading, so none can block or stream endlessly.
TEST_F(MurvexTest, SpecialFilesAreDescribed) {
  ASSERT_EQ(mkfifo((work_ + "/fifo").c_str(), 0644), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = work_ + "/sock";
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  sock_path.copy(addr.sun_path, sock_path.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::pair<std::string, std::string> cases[] = {
      {"fifo", "fifo (named pipe)\n"},
      {"sock", "socket\n"},
      {"/dev/zero", "character special (1/5)\n"},
      {"/dev/null", "character special (1/3)\n"},
  };
  for (const auto& [path, want] : cases) {
    SCOPED_TRACE(path);
    RunRequest req = Request({path});
    req.timeout_seconds = 10;
    ExpectOutcome(RunBinary(req), {0, want, ""});
  }
  close(sock);
}

}  // namespace
}  // namespace murvex::testing
