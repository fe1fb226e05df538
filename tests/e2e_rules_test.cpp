// Configuration rules end to end: which rule applies, how the file path and
// the extras reach the command in direct and shell mode (and that nothing in
// them is ever run as shell code), and how the command's outcome becomes
// murvex's exit status and report.

#include <re2/re2.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e_env.h"

namespace murvex::testing {
namespace {

// One line per argument, so that argument boundaries show.
constexpr std::string_view kDirectShow = ". printf [%s]\\n";
constexpr std::string_view kShellShow = ". sh: printf '[%s]\\n'";

struct RuleCase {
  const char* name;
  std::string rules;  // the configuration, passed with -c
  std::string file;   // created empty in the working directory, and the file path passed
  std::vector<std::string> extras;
  int status;
  std::string out;
  std::string err;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class RuleTest : public MurvexTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(RuleTest, Outcome) {
  const RuleCase& c = GetParam();
  WriteFile(c.file, "");
  std::vector<std::string> args = {"-c", Rules(c.rules), c.file};
  args.insert(args.end(), c.extras.begin(), c.extras.end());
  ExpectOutcome(Murvex(args), {c.status, c.out, c.err});
  EXPECT_FALSE(Exists(work_ + "/pwned")) << "text from a path or an extra ran as shell code";
}

std::string R(std::string_view head, std::string_view rest) {
  return std::string(head) + " " + std::string(rest) + "\n";
}

RuleCase Shows(const char* name, std::string rules, std::string file,
               std::vector<std::string> extras, std::string out) {
  return {name, std::move(rules), std::move(file), std::move(extras), 0, std::move(out), ""};
}
RuleCase Fails(const char* name, std::string rules, std::string_view report) {
  return {name, std::move(rules), "f", {}, 1, "", Fatal(report)};
}

const char kNasty[] = "it's $(touch pwned) `touch pwned`;touch pwned.txt";
const std::string kNastyShown = std::string("[") + kNasty + "]\n";
const char kFile[] = "%murvex-filename%";

INSTANTIATE_TEST_SUITE_P(
    Paths, RuleTest,
    ::testing::Values(
        Shows("DirectBlanks", R(kDirectShow, kFile), "a b.txt", {}, "[a b.txt]\n"),
        Shows("DirectShellSyntax", R(kDirectShow, kFile), kNasty, {}, kNastyShown),
        Shows("ShellBlanks", R(kShellShow, kFile), "a  b.txt", {}, "[a  b.txt]\n"),
        Shows("ShellShellSyntax", R(kShellShow, kFile), kNasty, {}, kNastyShown),
        Shows("ShellSafeCharacters", R(kShellShow, kFile), "a_b-c.d@e%f+g=h:i,j", {},
              "[a_b-c.d@e%f+g=h:i,j]\n"),
        Shows("ShellNonAscii", R(kShellShow, kFile), "\xc3\xa9t\xc3\xa9 *.txt", {},
              "[\xc3\xa9t\xc3\xa9 *.txt]\n"),
        Shows("PlaceholderTwiceInWord", R(kDirectShow, "x%murvex-filename%+%murvex-filename%"), "f",
              {}, "[xf+f]\n"),
        Shows("ShellPlaceholderTwiceInWord", R(kShellShow, "x%murvex-filename%+%murvex-filename%"),
              "a b", {}, "[xa b+a b]\n"),
        Shows("RelativePathPassedAsGiven", R(kDirectShow, kFile), "./sub/../f", {},
              "[./sub/../f]\n"),
        // The script is the words rejoined with single blanks, quoted or not.
        Shows("ShellBlanksCollapse", R(kShellShow, "'a    b'\t'c\t\td' %murvex-filename%"), "f", {},
              "[a b]\n[c d]\n[f]\n"),
        Fails("PlaceholderOnlyInCommandWord", ". %murvex-filename% x\n",
              "no %murvex-filename% found in definition command"),
        Fails("RuleWithoutArguments", ". cat\n",
              "no %murvex-filename% found in definition command")),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// Glued to a redirection, the quoted name is still one word for the shell.
TEST_F(MurvexTest, ShellPathIsOneWordInRedirections) {
  WriteFile("a b", "");
  ExpectOutcome(Murvex({"-c", Rules(". sh: cat <%murvex-filename% >copy.txt\n"), "a b"}),
                {0, "", ""});
  EXPECT_TRUE(Exists(work_ + "/copy.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Extras, RuleTest,
    ::testing::Values(
        Shows("DirectExtraUnquoted", R(kDirectShow, "%murvex-extra0% %murvex-filename%"), "f",
              {"a b"}, "[a b]\n[f]\n"),
        Shows("ShellExtrasNeverRun",
              R(kShellShow, "%murvex-extra0% %murvex-extra1% %murvex-extra2% %murvex-filename%"),
              "f", {"$(touch pwned)", ";touch pwned", "it's"},
              "[$(touch pwned)]\n[;touch pwned]\n[it's]\n[f]\n"),
        Shows("ShellExtraInsideWord", R(kShellShow, "--width=%murvex-extra0% %murvex-filename%"),
              "f", {"a b"}, "[--width=a b]\n[f]\n"),
        // Unquoted digits are arithmetic; quoted ones would be a shell error.
        Shows("ShellDigitsPassUnchanged", ". sh: echo $((%murvex-extra0%+1)) %murvex-filename%\n",
              "f", {"80"}, "81 f\n"),
        Shows("ShellEmptyExtraLeavesNothing", R(kShellShow, "%murvex-extra0% %murvex-filename%"),
              "f", {""}, "[f]\n"),
        Shows("WidthWithExtras", R(kDirectShow, "--width=%murvex-extra0% %murvex-filename%"), "f",
              {"80", "24"}, "[--width=80]\n[f]\n"),
        Shows("WidthWithoutExtras", R(kDirectShow, "--width=%murvex-extra0% %murvex-filename%"),
              "f", {}, "[--width=]\n[f]\n"),
        Shows("LoneMissingExtraDropped", R(kDirectShow, "%murvex-extra0% x %murvex-filename%"), "f",
              {}, "[x]\n[f]\n"),
        Shows("LeadingZeros", R(kDirectShow, "%murvex-extra01% %murvex-filename%"), "f", {"a", "b"},
              "[b]\n[f]\n"),
        Shows("IndexBeyond64Bits",
              R(kDirectShow, "%murvex-extra99999999999999999999%x %murvex-filename%"), "f", {"a"},
              "[x]\n[f]\n"),
        Shows("SameExtraTwice", R(kDirectShow, "%murvex-extra0%-%murvex-extra0% %murvex-filename%"),
              "f", {"a"}, "[a-a]\n[f]\n"),
        Shows("ExtraAndFileNameInOneWord",
              R(kDirectShow, "%murvex-extra1%:%murvex-filename% %murvex-filename%"), "f",
              {"a", "b"}, "[b:%murvex-filename%]\n[f]\n")),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Selection, RuleTest,
    ::testing::Values(
        Shows("EarlierRuleWinsLaterNeverCompiled",
              ". printf A[%s]\\n %murvex-filename%\n( printf B %murvex-filename%\n", "f", {},
              "A[f]\n"),
        Shows("SingleWordLinePassedOver", "inode\n. printf B[%s]\\n %murvex-filename%\n", "f", {},
              "B[f]\n"),
        Fails("CommentWithBadPattern", "#( not a rule\n. printf [%s] %murvex-filename%\n",
              "error parsing regexp: missing closing ): `#(`"),
        Shows("CommentsAndBlankLinesOnly", "# inode printf x %murvex-filename%\n\n \t \n", "f", {},
              "empty\n"),
        Shows("CrLfLines", ". printf [%s]\\n %murvex-filename%\r\n", "f", {}, "[f]\n"),
        Shows("CaseSensitive", "INODE printf U %murvex-filename%\n", "f", {}, "empty\n"),
        Shows("CaseFoldingFlag", "(?i)INODE/X-EMPTY printf [%s]\\n %murvex-filename%\n", "f", {},
              "[f]\n"),
        Shows("KeywordIsCaseSensitive", "FPATH f$ printf [%s]\\n %murvex-filename%\n", "f", {},
              "empty\n"),
        Shows("TwoWordPathRuleSkipped", "fpath f\nfpath /f$ printf [%s]\\n %murvex-filename%\n",
              "f", {}, "[f]\n"),
        Shows("PathRuleUsesCleanedAbsolutePath",
              "fpath ^/.*/work/f$ printf [%s]\\n %murvex-filename%\n", "sub/../f", {},
              "[sub/../f]\n")),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST_F(MurvexTest, MissingFileIsTypedByItsCannotOpenText) {
  ExpectOutcome(Murvex({"-c", Rules("^cannot.open printf [%s]\\n %murvex-filename%\n"), "nope"}),
                {0, "[nope]\n", ""});
}

TEST_F(MurvexTest, MissingConfigurationFile) {
  WriteFile("f", "");
  const std::string conf = scratch_ + "/none.conf";
  ExpectOutcome(Murvex({"-c", conf, "f"}),
                {1, "", Fatal("open " + conf + ": no such file or directory")});
}

TEST_F(MurvexTest, OverlongLineEndsTheReading) {
  WriteFile("f", "");
  const std::string rules = std::string(70000, 'x') + "\n. printf [%s]\\n %murvex-filename%\n";
  ExpectOutcome(Murvex({"-c", Rules(rules), "f"}), {0, "empty\n", ""});
}

// Path rules see PWD's spelling of the working directory when PWD names it,
// and the system's answer when PWD is stale.
TEST_F(MurvexTest, PathRuleWorkingDirectory) {
  WriteFile("f", "");
  const std::string link = scratch_ + "/link";
  ASSERT_EQ(symlink(work_.c_str(), link.c_str()), 0);
  const std::string rules = "fpath ^" + RE2::QuoteMeta(link) +
                            "/f$ printf L[%s]\\n %murvex-filename%\n"
                            ". printf O[%s]\\n %murvex-filename%\n";
  env_["PWD"] = link;
  ExpectOutcome(Murvex({"-c", Rules(rules), "f"}), {0, "L[f]\n", ""});
  env_["PWD"] = scratch_;  // absolute, but another directory
  ExpectOutcome(Murvex({"-c", Rules(rules), "f"}), {0, "O[f]\n", ""});
  env_["PWD"] = "link";  // relative
  ExpectOutcome(Murvex({"-c", Rules(rules), "f"}), {0, "O[f]\n", ""});
}

TEST_F(MurvexTest, ChildInheritsEnvironmentAndDirectory) {
  WriteFile("f", "");
  env_["MURVEX_TEST_VALUE"] = "inherited";
  ExpectOutcome(
      Murvex(
          {"-c", Rules(". sh: echo \"$MURVEX_TEST_VALUE\" \"$(pwd)\" %murvex-filename%\n"), "f"}),
      {0, "inherited " + work_ + " f\n", ""});
}

// PATH lookup: an empty element is the working directory; directories and
// files without an execute bit do not count.
TEST_F(MurvexTest, CommandLookup) {
  WriteFile("f", "");
  const std::string bin = MakeDir(scratch_ + "/bin");
  MakeDir(bin + "/printf");
  WriteFile(bin + "/tool", "#!/bin/sh\necho not executable\n");
  const std::string local = WriteFile("here", "#!/bin/sh\necho here \"$@\"\n");
  ASSERT_EQ(chmod(local.c_str(), 0755), 0);
  env_["PATH"] = bin + "::/usr/bin:/bin";
  ExpectOutcome(Murvex({"-c", Rules(". printf [%s]\\n %murvex-filename%\n"), "f"}),
                {0, "[f]\n", ""});
  ExpectOutcome(Murvex({"-c", Rules(". here %murvex-filename%\n"), "f"}), {0, "here f\n", ""});
  RunResult r = Murvex({"-c", Rules(". tool %murvex-filename%\n"), "f"});
  EXPECT_EQ(r.Describe(), "exit 1");
  EXPECT_TRUE(RE2::FullMatch(r.err, PlainLogLine("fatal",
                                                 "\"We've had issues running your command: tool, "
                                                 "[%murvex-filename%]\"") +
                                        "\n"))
      << r.err;
}

struct StartFailureCase {
  const char* name;
  std::string rules;
  std::vector<std::string> extras;
  std::string shown;  // the command word and the arguments as the Fatal line shows them
};

void PrintTo(const StartFailureCase& c, std::ostream* os) { *os << c.name; }

class StartFailureTest : public MurvexTest,
                         public ::testing::WithParamInterface<StartFailureCase> {};

TEST_P(StartFailureTest, FatalLogLine) {
  const StartFailureCase& c = GetParam();
  WriteFile("f", "");
  std::vector<std::string> args = {"-c", Rules(c.rules), "f"};
  args.insert(args.end(), c.extras.begin(), c.extras.end());
  RunResult r = Murvex(args);
  EXPECT_EQ(r.Describe(), "exit 1");
  EXPECT_EQ(r.out, "");
  const std::string msg = "\"We've had issues running your command: " + c.shown + "\"";
  EXPECT_TRUE(RE2::FullMatch(r.err, PlainLogLine("fatal", msg) + "\n")) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    E2e, StartFailureTest,
    ::testing::Values(
        StartFailureCase{
            "NotOnPath", ". nosuchcmd %murvex-filename%\n", {}, "nosuchcmd, [%murvex-filename%]"},
        StartFailureCase{"ArgumentsShownUnsubstituted",
                         ". nosuchcmd -x   --w=%murvex-extra0% %murvex-filename%\n",
                         {"80"},
                         "nosuchcmd, [-x --w=%murvex-extra0% %murvex-filename%]"},
        StartFailureCase{"RelativePathMissing",
                         ". ./missing %murvex-filename%\n",
                         {},
                         "./missing, [%murvex-filename%]"},
        StartFailureCase{
            "DirectoryAsCommand", ". /tmp %murvex-filename%\n", {}, "/tmp, [%murvex-filename%]"},
        // A NUL byte cannot reach a program: cut there, the word would run
        // something else than the configuration says.
        StartFailureCase{"NulInCommandWord",
                         std::string(". cat") + '\0' + " %murvex-filename%\n",
                         {},
                         "cat\\x00, [%murvex-filename%]"},
        StartFailureCase{"NulInArgument",
                         std::string(". cat %murvex-filename%") + '\0' + "junk\n",
                         {},
                         "cat, [%murvex-filename%\\x00junk]"},
        StartFailureCase{"NulInShellScript",
                         std::string(". sh: cat %murvex-filename% ") + '\0' + "\n",
                         {},
                         "sh:, [cat %murvex-filename% \\x00]"}),
    [](const ::testing::TestParamInfo<StartFailureCase>& info) {
      return std::string(info.param.name);
    });

struct OutcomeCase {
  const char* name;
  std::string rule;
  std::string out;
  std::string report;  // the fatal report's message; empty for success
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class CommandOutcomeTest : public MurvexTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(CommandOutcomeTest, ExitStatusAndReport) {
  const OutcomeCase& c = GetParam();
  WriteFile("f", "");
  const bool ok = c.report.empty();
  ExpectOutcome(Murvex({"-c", Rules(". " + c.rule + "\n"), "f"}),
                {ok ? 0 : 1, c.out, ok ? "" : Fatal(c.report)});
}

INSTANTIATE_TEST_SUITE_P(
    E2e, CommandOutcomeTest,
    ::testing::Values(
        OutcomeCase{"Success", "sh: printf out; : %murvex-filename%", "out", ""},
        // What the child wrote before failing stays written.
        OutcomeCase{"ExitStatus2", "sh: printf out; exit 2; : %murvex-filename%", "out",
                    "exit status 2"},
        OutcomeCase{"ExitStatus255", "sh: exit 255; : %murvex-filename%", "", "exit status 255"},
        OutcomeCase{"DirectFailure", "false %murvex-filename%", "", "exit status 1"},
        OutcomeCase{"Hangup", "sh: kill -HUP $$; : %murvex-filename%", "", "signal: hangup"},
        OutcomeCase{"Killed", "sh: kill -KILL $$; : %murvex-filename%", "", "signal: killed"},
        OutcomeCase{"Terminated", "sh: kill -TERM $$; : %murvex-filename%", "",
                    "signal: terminated"},
        OutcomeCase{"User1", "sh: kill -USR1 $$; : %murvex-filename%", "",
                    "signal: user defined signal 1"},
        OutcomeCase{"Alarm", "sh: kill -ALRM $$; : %murvex-filename%", "", "signal: alarm clock"},
        OutcomeCase{"BrokenPipeSignal", "sh: kill -PIPE $$; : %murvex-filename%", "",
                    "signal: broken pipe"},
        OutcomeCase{"RealTimeSignal", "sh: kill -34 $$; : %murvex-filename%", "",
                    "signal: signal 34"}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

// The child's standard input is at its end at once, whatever murvex's own
// standard input is (here a pipe that never delivers anything).
TEST_F(MurvexTest, ChildReadsEndOfFileAtOnce) {
  WriteFile("f", "content\n");
  ExpectOutcome(Murvex({"-c", Rules(". sh: cat; echo done %murvex-filename%\n"), "f"}),
                {0, "done f\n", ""});
  ExpectOutcome(Murvex({"-c", Rules(". cat - %murvex-filename%\n"), "f"}), {0, "content\n", ""});
}

// The child gets descriptors 0, 1 and 2 and nothing else, also when murvex
// itself was started with more open. `ls /proc/self/fd` lists its own
// directory descriptor too, which takes the lowest free number: exactly 3
// when nothing else was inherited. In shell mode ls is not the last command,
// so the shell forks it and it lists the shell's descriptors.
TEST_F(MurvexTest, ChildInheritsOnlyStandardDescriptors) {
  for (std::vector<int> leaked : {std::vector<int>{}, std::vector<int>{3, 7, 200}}) {
    SCOPED_TRACE("murvex started with " + std::to_string(leaked.size()) + " extra descriptors");
    RunRequest direct = Request({"-c", Rules(". ls %murvex-filename%\n"), "/proc/self/fd"});
    direct.leaked_fds = leaked;
    ExpectOutcome(RunBinary(direct), {0, "0\n1\n2\n3\n", ""});
    RunRequest shell = Request({"-c", Rules(". sh: ls /proc/$$/fd; : %murvex-filename%\n"), "x"});
    shell.leaked_fds = leaked;
    ExpectOutcome(RunBinary(shell), {0, "0\n1\n2\n", ""});
  }
}

// A reader that has gone away ends the preview quietly, with status 0:
// murvex's own writes meet EPIPE, and a command dies of SIGPIPE as usual,
// which is no failure while murvex's own output is that pipe. A death by
// SIGPIPE where the reader is still there or the output is a file, and a
// death by any other signal, stay errors.
TEST_F(MurvexTest, ClosedOutputPipe) {
  WriteFile("f", std::string(1 << 20, 'x'));
  WriteFile("e", "");
  RunRequest builtin = Request({"e"});
  builtin.stdout_reader_closed = true;
  {
    SCOPED_TRACE("built-in preview");
    ExpectOutcome(RunBinary(builtin), {0, "", ""});
  }
  enum Output { kReaderGone, kReaderThere, kFile };
  const struct Case {
    const char* name;
    const char* rule;
    Output output;
    Expected want;
  } cases[] = {
      {"shell", ". sh: echo hi; : %murvex-filename%\n", kReaderGone, {0, "", ""}},
      {"direct", ". cat %murvex-filename%\n", kReaderGone, {0, "", ""}},
      {"another signal", ". sh: kill -TERM $$; : %murvex-filename%\n", kReaderGone,
       {1, "", Fatal("signal: terminated")}},
      {"reader still there", ". sh: kill -PIPE $$; : %murvex-filename%\n", kReaderThere,
       {1, "", Fatal("signal: broken pipe")}},
      {"output to a file", ". sh: kill -PIPE $$; : %murvex-filename%\n", kFile,
       {1, "", Fatal("signal: broken pipe")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunRequest req = Request({"-c", Rules(c.rule), "f"});
    req.stdout_reader_closed = c.output == kReaderGone;
    if (c.output == kFile) req.stdout_path = WriteFile("out", "");
    ExpectOutcome(RunBinary(req), c.want);
  }
}

// A file manager reads one screenful and closes the pipe: head stands in
// for it here, behind a command that writes without end. The command dies
// of SIGPIPE and the run ends with status 0 and nothing on standard error,
// so that the file manager shows (and caches) the preview.
TEST_F(MurvexTest, CommandCutOffByTheReader) {
  WriteFile("f", "");
  RunRequest req = Request({});
  req.path = "/bin/bash";
  req.argv = {"bash", "-c",
              "(exec -a murvex \"$0\" \"$@\") | head -n 2; echo \"status ${PIPESTATUS[0]}\"",
              MURVEX_BINARY, "-c", Rules(". yes %murvex-filename%\n"), "f"};
  ExpectOutcome(RunBinary(req), {0, "f\nf\nstatus 0\n", ""});
}

// Hostile file names against the three places a shell rule puts its
// placeholder: bare, in double quotes, in single quotes. Each must reach the
// command as one literal argument, and nothing in it may run: every name
// would leave the file "pwned" if the shell ever read it as code.
TEST_F(MurvexTest, HostileNamesInEveryQuotingContext) {
  const std::string names[] = {
      "$(touch pwned)",
      "`touch pwned`",
      "a;touch pwned;",
      "a b;touch pwned;",
      "x|touch pwned|",
      "line\ntouch pwned\n",
      "it's'; touch pwned; '",
      "say \"hi\"; touch pwned; \"",
      "\\\"; touch pwned; \"\\",
      "back\\",
      "$HOME${HOME}$((1+1))",
      "-n",
      "--version",
      "\xff\xfe$(touch pwned)\x80",
  };
  const std::pair<const char*, const char*> forms[] = {
      {"bare", "%murvex-filename%"},
      {"double quotes", "\"%murvex-filename%\""},
      {"single quotes", "'%murvex-filename%'"},
      {"inside a quoted word", "\"<%murvex-filename%>\""},
      {"command substitution in double quotes", "\"$(printf %s %murvex-filename%)\""},
      {"backquotes in double quotes", "\"`printf %s %murvex-filename%`\""},
  };
  for (const auto& [form, placeholder] : forms) {
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(form) + ": " + name);
      WriteFile(name, "");
      const std::string rule = std::string(kShellShow) + " " + placeholder + "\n";
      std::string want = std::string_view(placeholder).starts_with("\"<") ? "[<" + name + ">]\n"
                                                                          : "[" + name + "]\n";
      // $(...) drops the trailing line feeds of what it prints.
      if (std::string_view(placeholder).find_first_of("$`") != std::string_view::npos) {
        while (want.size() > 3 && want[want.size() - 3] == '\n') want.erase(want.size() - 3, 1);
      }
      ExpectOutcome(Murvex({"-c", Rules(rule), "--", name}), {0, want, ""});
      EXPECT_FALSE(Exists(work_ + "/pwned")) << "the file name ran as shell code";
      std::filesystem::remove(work_ + "/pwned");
      std::filesystem::remove(work_ + "/" + name);
    }
  }
}

}  // namespace
}  // namespace murvex::testing
