/*
 * Checks the log's threshold, its message formatting, its two line layouts and its fatal exits.
 * Tests of pure rendering call RenderPlain or RenderTerminal directly, while tests that write run
 * a callable in a child process whose standard error is a pipe, a pseudo-terminal or a socket,
 * then compare the bytes read back and often the exit status. The threshold and the TZ variable
 * are state of the whole process, so the fixtures put both back after a test. Variables changed in
 * a child do not change in the parent, so results come back only as output or an exit status.
 */
#include "diaglog/diaglog.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/testing/capture.h"

namespace murvex::diaglog {
namespace {

// A value whose text form counts how often it was produced.
struct Counted {
  int* calls;
};

}  // namespace
}  // namespace murvex::diaglog

// The specialization has to stand outside the murvex namespaces and before the first call that
// formats a Counted, which is why they are closed and reopened around it.
template <>
struct fmt::formatter<murvex::diaglog::Counted> : fmt::formatter<std::string_view> {
  auto format(const murvex::diaglog::Counted& c, fmt::format_context& ctx) const
      -> decltype(ctx.out()) {
    // The argument is const, so the count goes through the pointer to the caller's variable.
    ++*c.calls;
    return fmt::formatter<std::string_view>::format("counted", ctx);
  }
};

namespace murvex::diaglog {
namespace {

using murvex::testing::CaptureFd;
using murvex::testing::ReadAll;

// The log decides once per process whether standard error is a terminal, so
// this test process never logs itself: every line is written by a forked
// child, which makes its own decision for the standard error it is given.
int RunWithStderr(int fd, const std::function<void()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fd, STDERR_FILENO);
    body();
    // A body that returns counts as success. _exit skips the exit handlers and stdio buffers that
    // the child inherited from the test process.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A body that ends the process itself, as Fatalf does, yields its own status; a child killed by
  // a signal yields -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Captured {
  int status;
  std::string err;
};

// Runs body in a child whose standard error is a pipe (not a terminal).
Captured CaptureStderr(const std::function<void()>& body) {
  int status = -1;
  std::string err = CaptureFd([&](int fd) { status = RunWithStderr(fd, body); });
  return {status, err};
}

class DiaglogTest : public ::testing::Test {
 protected:
  // ThresholdStartsAtInfoAndPassesLevelsUpToIt expects Info before it sets anything, so a level
  // left over from another test in the same process would break it.
  void TearDown() override { SetThreshold(Level::Info); }
};

// Sets TZ for one test and puts the old value back.
class ZoneTest : public DiaglogTest {
 protected:
  void SetUp() override {
    // Copied, because a later setenv may invalidate the pointer that getenv returned. saved_ stays
    // disengaged when TZ was unset, which keeps unset apart from set but empty.
    if (const char* tz = getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // Makes the C library take up the restored TZ; changing the variable alone may leave the old
    // zone in effect.
    tzset();
    // The override hides the base version, so the threshold is reset only through this call.
    DiaglogTest::TearDown();
  }
  static void UseZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

const Level kLevels[] = {Level::Panic, Level::Fatal, Level::Error, Level::Warn,
                         Level::Info,  Level::Debug, Level::Trace};

TEST_F(DiaglogTest, ThresholdStartsAtInfoAndPassesLevelsUpToIt) {
  EXPECT_EQ(Threshold(), Level::Info);
  for (Level threshold : kLevels) {
    SetThreshold(threshold);
    EXPECT_EQ(Threshold(), threshold);
    for (Level level : kLevels) {
      // The rule is a comparison of enum values: a level passes when its value is not above the
      // threshold's, so a level equal to the threshold passes.
      EXPECT_EQ(Enabled(level), static_cast<int>(level) <= static_cast<int>(threshold))
          << "threshold " << static_cast<int>(threshold) << " level " << static_cast<int>(level);
    }
  }
}

TEST_F(DiaglogTest, MessageBelowThresholdIsNotFormatted) {
  int calls = 0;
  // This test logs in the test process itself, which works only because the threshold stops all
  // three calls before anything is written.
  SetThreshold(Level::Error);
  Logf(Level::Warn, "{}", Counted{&calls});
  Logf(Level::Info, "{} {}", Counted{&calls}, Counted{&calls});
  Log(Level::Warn, Counted{&calls});
  // Four Counted values were passed above, so formatting any one of them would show here.
  EXPECT_EQ(calls, 0);
}

TEST_F(DiaglogTest, PassingMessageIsFormattedOnceAndWritten) {
  const Captured run = CaptureStderr([] {
    int calls = 0;
    SetThreshold(Level::Warn);
    Logf(Level::Warn, "n={}", Counted{&calls});
    Log(Level::Error, Counted{&calls}, 3, "b");
    // calls lives in the child, so the exit status has to carry it: 0 for the expected two,
    // otherwise 10 plus the count, such as 13 for three.
    _exit(calls == 2 ? 0 : 10 + calls);
  });
  EXPECT_EQ(run.status, 0);
  // The search starts at the level pair because the time before it varies. The equals sign in the
  // message is what forces the quotes.
  EXPECT_NE(run.err.find(" level=warning msg=\"n=counted\"\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" level=error msg=\"counted 3 b\"\n"), std::string::npos) << run.err;
}

TEST_F(DiaglogTest, LineMessageSeparatesEveryValue) {
  const Captured run = CaptureStderr([] {
    Log(Level::Info, "", "x");
    Log(Level::Info, "a", "", "b");
  });
  // An empty value still gets its separator: "" and "x" give a leading space, and "a", "", "b"
  // give two spaces in a row.
  EXPECT_NE(run.err.find(" level=info msg=\" x\"\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" level=info msg=\"a  b\"\n"), std::string::npos) << run.err;
}

TEST_F(DiaglogTest, EmitWritesPlainLayoutWhenStderrIsNotATerminal) {
  const long before = static_cast<long>(time(nullptr));
  const Captured run = CaptureStderr([] {
    Emit(Level::Warn, "skipping");
    Emit(Level::Info, "");
  });
  const long after = static_cast<long>(time(nullptr));
  bool matched = false;
  // The parent cannot know which second the child stamped, only that it lies between before and
  // after, so each candidate is rendered and compared.
  for (long t = before; t <= after; ++t) {
    matched |= run.err == RenderPlain(Level::Warn, "skipping", t) + RenderPlain(Level::Info, "", t);
  }
  EXPECT_TRUE(matched) << run.err;
  // Checks the text literally too, since the comparison above would miss a mistake that Emit and
  // RenderPlain share.
  EXPECT_NE(run.err.find(" level=warning msg=skipping\n"), std::string::npos) << run.err;
}

TEST_F(DiaglogTest, EmitWritesTerminalLayoutOnATerminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // The slave can be opened only after grantpt and unlockpt. O_NOCTTY keeps it from becoming the
  // test's controlling terminal.
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  struct termios raw;
  ASSERT_EQ(tcgetattr(slave, &raw), 0);
  cfmakeraw(&raw);  // no LF -> CR LF translation: read back the bytes as written
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);

  EXPECT_EQ(RunWithStderr(slave, [] { Emit(Level::Warn, "skipping\n"); }), 0);
  // With the child gone, this is the last slave descriptor; while it stayed open, a read on the
  // master could wait for more output instead of ending.
  close(slave);
  const std::string out = ReadAll(master);
  close(master);

  // The test process has been running for a few seconds at most.
  const std::string head = "\x1b[33mWARN\x1b[0m[000";
  // "skipping" has 8 characters and is padded to 44, hence 36 spaces, then one more space and the
  // line end. The message's own line feed is dropped.
  const std::string tail = "] skipping" + std::string(36, ' ') + " \n";
  // The 1 is the last digit of the four-digit elapsed seconds, the only byte that may vary.
  ASSERT_EQ(out.size(), head.size() + 1 + tail.size()) << out;
  EXPECT_EQ(out.substr(0, head.size()), head);
  EXPECT_TRUE(out[head.size()] >= '0' && out[head.size()] <= '9') << out;
  EXPECT_EQ(out.substr(head.size() + 1), tail);
}

// What body writes to standard error in a child whose standard error is a
// terminal (a pseudo-terminal in raw mode, so bytes read back as written).
std::string OnTerminal(const std::function<void()>& body) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    // ADD_FAILURE with a return, because the ASSERT macros cannot be used in a function that
    // returns a value.
    ADD_FAILURE() << "no pseudo-terminal";
    return "";
  }
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  struct termios raw;
  if (slave < 0 || tcgetattr(slave, &raw) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return "";
  }
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  // The status is ignored, since a body may end in Fatalf and exit with 1.
  RunWithStderr(slave, body);
  close(slave);
  const std::string out = ReadAll(master);
  close(master);
  return out;
}

// A stranger's file name in a logged value must not reach the terminal as
// escape sequences (here: retitle the window, clear the screen). The
// program's own format, embedded line feeds included, stays as it is.
TEST_F(DiaglogTest, TerminalLayoutEscapesControlCharactersInValues) {
  const std::string name = "x\x1b]0;pwned\a\x1b[2J\x9b\xc2\x85\x7f\t\n.md";
  const std::string shown = "x\\x1b]0;pwned\\a\\x1b[2J\\x9b\\u0085\\u007f\\t\\n.md";
  const std::string out = OnTerminal([&] {
    Logf(Level::Info, "file:\n{} {}", name, 7);
    Log(Level::Warn, name, std::string_view(name));
    // Has to come last, because Fatalf ends the child.
    Fatalf("running {}", std::string_view(name));
  });
  EXPECT_EQ(out.find('\x1b', 0), 0u);
  for (const std::string& want :
       {"] file:\n" + shown + " 7", "] " + shown + " " + shown, "] running " + shown}) {
    EXPECT_NE(out.find(want), std::string::npos) << want << "\nin:\n" << out;
  }
  // Apart from the colour codes of the level tags, no escape character and
  // no other control character but the line ends is left.
  std::string rest = out;
  for (const char* colour : {"\x1b[36m", "\x1b[33m", "\x1b[31m", "\x1b[0m"}) {
    for (size_t at; (at = rest.find(colour)) != std::string::npos;) rest.erase(at, strlen(colour));
  }
  // Where char is signed, bytes from 0x80 up are negative and pass this check, so the two 8-bit
  // control forms in name are searched for separately below.
  for (char c : rest) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7f) || c < 0) << int(c);
  EXPECT_EQ(rest.find("\x9b"), std::string::npos);
  EXPECT_EQ(rest.find("\xc2\x85"), std::string::npos);
}

TEST_F(DiaglogTest, FailedWriteIsReportedAndLoggingCarriesOn) {
  // A datagram larger than the socket's send buffer fails with EMSGSIZE,
  // while the short report after it still goes through.
  int sv[2];
  // A datagram socket keeps each write apart, so the failed line, the report and the next line can
  // be told from one another.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, sv), 0);
  const int sndbuf = 8192;
  ASSERT_EQ(setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf), 0);
  EXPECT_EQ(RunWithStderr(sv[0],
                          [] {
                            Emit(Level::Warn, std::string(100000, 'x'));
                            Emit(Level::Warn, "after");
                          }),
            0);
  close(sv[0]);
  // There is room for one datagram more than expected, so that a surplus one is counted and fails
  // the test.
  std::string datagrams[3];
  int count = 0;
  char buf[4096];
  ssize_t n;
  // The child has already exited, so whatever it sent is queued; MSG_DONTWAIT turns an empty queue
  // into -1 instead of a wait.
  while (count < 3 && (n = recv(sv[1], buf, sizeof buf, MSG_DONTWAIT)) >= 0) {
    datagrams[count++].assign(buf, static_cast<size_t>(n));
  }
  close(sv[1]);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(datagrams[0], "Failed to write to log, write /dev/stderr: message too long\n");
  EXPECT_NE(datagrams[1].find(" level=warning msg=after\n"), std::string::npos) << datagrams[1];
}

TEST_F(DiaglogTest, FatalWritesItsLineAndExitsAtOnce) {
  const long before = static_cast<long>(time(nullptr));
  const Captured run = CaptureStderr([] {
    SetThreshold(Level::Error);
    // If FatalMessage ran exit handlers, this text would follow the log line and the comparison of
    // the whole output would fail.
    atexit([] { (void)!write(STDERR_FILENO, "exit handler ran\n", 17); });
    FatalMessage("boom");
  });
  const long after = static_cast<long>(time(nullptr));
  EXPECT_EQ(run.status, 1);
  bool matched = false;
  for (long t = before; t <= after; ++t) matched |= run.err == RenderPlain(Level::Fatal, "boom", t);
  EXPECT_TRUE(matched) << run.err;
}

TEST_F(DiaglogTest, FatalfFormatsAndExitsWithStatusOne) {
  // The expected text is a regular expression, so the brackets that WordList puts around the words
  // are escaped.
  EXPECT_EXIT(Fatalf("We've had issues running your command: {}, {}", "lsd", WordList({"-a"})),
              ::testing::ExitedWithCode(1),
              "level=fatal msg=\"We've had issues running your command: lsd, \\[-a\\]\"\n");
}

struct TerminalCase {
  Level level;
  std::string msg;
  long elapsed;
  std::string want;
};

TEST_F(DiaglogTest, TerminalLayout) {
  const std::string x44(44, 'x'), x50(50, 'x');
  std::string e43, e44;
  // Each of these characters takes two bytes, so e43 is 86 bytes long but must still be padded by
  // one space, as 43 characters.
  for (int i = 0; i < 43; ++i) e43 += "\xc3\xa9";
  e44 = e43 + "\xc3\xa9";
  // Each message loses at most one trailing line feed and is padded to 44 characters: "two\n\n"
  // keeps one line feed, counts as 4 and gets 40 spaces. Characters are code points, not columns,
  // so the two ideographs get 42; each invalid byte counts as one. Longer messages are not cut,
  // and elapsed times above 9999 simply widen the field. Line feeds and tabs inside stay raw,
  // because escaping is applied to logged values and not here.
  const TerminalCase cases[] = {
      {Level::Info, "hello", 3, "\x1b[36mINFO\x1b[0m[0003] hello" + std::string(39, ' ') + " \n"},
      {Level::Warn, "hello\n", 0, "\x1b[33mWARN\x1b[0m[0000] hello" + std::string(39, ' ') + " \n"},
      {Level::Error, "two\n\n", 1,
       "\x1b[31mERRO\x1b[0m[0001] two\n" + std::string(40, ' ') + " \n"},
      {Level::Debug, "a\nb\tc", 9999,
       "\x1b[37mDEBU\x1b[0m[9999] a\nb\tc" + std::string(39, ' ') + " \n"},
      {Level::Trace, x44, 12345, "\x1b[37mTRAC\x1b[0m[12345] " + x44 + " \n"},
      {Level::Panic, x50, 0, "\x1b[31mPANI\x1b[0m[0000] " + x50 + " \n"},
      {Level::Fatal, "caf\xc3\xa9", 0,
       "\x1b[31mFATA\x1b[0m[0000] caf\xc3\xa9" + std::string(40, ' ') + " \n"},
      {Level::Info, "\xe6\x97\xa5\xe6\x9c\xac", 0,
       "\x1b[36mINFO\x1b[0m[0000] \xe6\x97\xa5\xe6\x9c\xac" + std::string(42, ' ') + " \n"},
      {Level::Info, "ab\xe2\x82\xff", 0,
       "\x1b[36mINFO\x1b[0m[0000] ab\xe2\x82\xff" + std::string(39, ' ') + " \n"},
      {Level::Info, e43, 0, "\x1b[36mINFO\x1b[0m[0000] " + e43 + "  \n"},
      {Level::Info, e44, 0, "\x1b[36mINFO\x1b[0m[0000] " + e44 + " \n"},
      {Level::Info, "\n", 0, "\x1b[36mINFO\x1b[0m[0000] " + std::string(44, ' ') + " \n"},
  };
  for (const TerminalCase& c : cases) {
    EXPECT_EQ(RenderTerminal(c.level, c.msg, c.elapsed), c.want) << c.msg;
  }
}

struct PlainCase {
  std::string msg;
  std::string want;  // the line after the level pair
};

TEST_F(ZoneTest, PlainLayoutQuotesAndEscapesTheMessage) {
  UseZone("UTC0");
  const std::string head = "time=\"2023-11-14T22:13:20Z\" level=info";
  const PlainCase cases[] = {
      {"skipping", " msg=skipping\n"},
      {"", "\n"},
      {"a-z.A_Z/0@9^+", " msg=a-z.A_Z/0@9^+\n"},
      {"two words", " msg=\"two words\"\n"},
      {"k=v:w", " msg=\"k=v:w\"\n"},
      {"say \"hi\" \\o/", " msg=\"say \\\"hi\\\" \\\\o/\"\n"},
      {"line\n", " msg=\"line\\n\"\n"},
      {"a\nb", " msg=\"a\\nb\"\n"},
      {"\a\b\f\n\r\t\v", " msg=\"\\a\\b\\f\\n\\r\\t\\v\"\n"},
      {std::string("\x00\x01\x1b\x1f", 4), " msg=\"\\x00\\x01\\x1b\\x1f\"\n"},
      {"del\x7f", " msg=\"del\\u007f\"\n"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       " msg=\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"\n"},
      {"zw\xe2\x80\x8bsp", " msg=\"zw\\u200bsp\"\n"},
      {"nel\xc2\x85", " msg=\"nel\\u0085\"\n"},
      {"nb\xc2\xa0sp", " msg=\"nb\\u00a0sp\"\n"},
      {"tag\xf3\xa0\x80\x81", " msg=\"tag\\U000e0001\"\n"},
      {"bad\xff", " msg=\"bad\\xff\"\n"},
      {"cut\xe2\x82", " msg=\"cut\\xe2\\x82\"\n"},
      {"long\xc0\xaf", " msg=\"long\\xc0\\xaf\"\n"},
      {"sur\xed\xa0\x80", " msg=\"sur\\xed\\xa0\\x80\"\n"},
      {"big\xf4\x90\x80\x80", " msg=\"big\\xf4\\x90\\x80\\x80\"\n"},
  };
  for (const PlainCase& c : cases) {
    EXPECT_EQ(RenderPlain(Level::Info, c.msg, 1700000000), head + c.want) << c.msg;
  }
}

TEST_F(ZoneTest, PlainLayoutLevelNames) {
  UseZone("UTC0");
  // Warn is written out as "warning" here, unlike the four-letter tag of the terminal layout.
  const std::pair<Level, const char*> cases[] = {
      {Level::Panic, "panic"},  {Level::Fatal, "fatal"}, {Level::Error, "error"},
      {Level::Warn, "warning"}, {Level::Info, "info"},   {Level::Debug, "debug"},
      {Level::Trace, "trace"},
  };
  for (const auto& [level, name] : cases) {
    EXPECT_EQ(RenderPlain(level, "x", 1700000000),
              std::string("time=\"2023-11-14T22:13:20Z\" level=") + name + " msg=x\n");
  }
}

TEST_F(ZoneTest, PlainLayoutTimeInLocalZone) {
  // POSIX zone strings count offsets west of Greenwich as positive, so XYZ-05:30 is rendered as
  // +05:30: 22:13:20 UTC becomes 03:43:20 the next day. The summer and winter instants check that
  // daylight saving follows the instant being logged, and the winter GMT case that a zero offset
  // prints as Z.
  const struct {
    const char* tz;
    long unix_time;
    const char* want;
  } cases[] = {
      {"UTC0", 1690000000, "2023-07-22T04:26:40Z"},
      {"XYZ-05:30", 1700000000, "2023-11-15T03:43:20+05:30"},
      {"NST3:30", 1700000000, "2023-11-14T18:43:20-03:30"},
      {"EST5EDT,M3.2.0,M11.1.0", 1700000000, "2023-11-14T17:13:20-05:00"},
      {"EST5EDT,M3.2.0,M11.1.0", 1690000000, "2023-07-22T00:26:40-04:00"},
      {"GMT0BST,M3.5.0/1,M10.5.0", 1700000000, "2023-11-14T22:13:20Z"},
      {"GMT0BST,M3.5.0/1,M10.5.0", 1690000000, "2023-07-22T05:26:40+01:00"},
  };
  for (const auto& c : cases) {
    UseZone(c.tz);
    EXPECT_EQ(RenderPlain(Level::Warn, "", c.unix_time),
              std::string("time=\"") + c.want + "\" level=warning\n")
        << c.tz;
  }
}

// A plain TEST, since these functions are checked without touching the threshold or TZ.
TEST(DiaglogTextTest, WordListAndDebugNotation) {
  EXPECT_EQ(WordList({}), "[]");
  EXPECT_EQ(WordList({"a"}), "[a]");
  // Words are joined without quoting, so an empty last word shows only as a trailing space.
  EXPECT_EQ(WordList({"a", "b c", ""}), "[a b c ]");

  EXPECT_EQ(DebugQuote(""), "\"\"");
  EXPECT_EQ(DebugQuote("plain"), "\"plain\"");
  EXPECT_EQ(DebugQuote("a\"b\n\\ \x7f\xff\xc3\xa9"), "\"a\\\"b\\n\\\\ \\u007f\\xff\xc3\xa9\"");

  EXPECT_EQ(DebugList({}), "[]string{}");
  EXPECT_EQ(DebugList({"a"}), "[]string{\"a\"}");
  EXPECT_EQ(DebugList({"sh", "-c", "echo 'x'\t"}), "[]string{\"sh\", \"-c\", \"echo 'x'\\t\"}");
}

}  // namespace
}  // namespace murvex::diaglog
