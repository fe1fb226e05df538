// The command line as a user meets it: help, version, malformed lines, and
// how options and positional words end up in the preview. Which
// configuration file won and which words became the file path and the
// extras is read off the preview itself (ShowRule).

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e_env.h"

namespace murvex::testing {
namespace {

// Runs murvex once per table row and compares status, output and errors with what the row expects.
// The builders Shows, Help, Version, Malformed and NoFile fill in the fields that each kind of
// outcome shares, and the Outcome test replaces the placeholders, since the scratch and home paths
// exist only once the fixture does. Each configuration file prints its own tag, so a preview such
// as "A[f]" tells both which file was read and which word it was given. A second table varies
// argv[0] to check how the program names itself.
struct ArgCase {
  const char* name;
  std::vector<std::string> args;  // "{A}" and "{B}" stand for two configuration paths
  int status;
  std::string out;  // "{HELP}" stands for the help with the search's default
  std::string err;
  bool previews;  // whether the run gets as far as the data directory
};

void PrintTo(const ArgCase& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public MurvexTest, public ::testing::WithParamInterface<ArgCase> {};

TEST_P(CommandLineTest, Outcome) {
  const ArgCase& c = GetParam();
  // Lies where the search looks, so the tag D in a preview means that no -c took effect.
  const std::string found = WriteFile(home_ + "/.config/murvex/murvex.conf", ShowRule("D"));
  const std::string a = WriteFile(scratch_ + "/a.conf", ShowRule("A"));
  const std::string b = WriteFile(scratch_ + "/b.conf", ShowRule("B"));
  // Files literally named "x" and "--" let a word taken as the value of -c be told from one taken
  // as a path: "-c -- f" prints "DD[f]", while "-- f -- x" prints "D[f]" and "D[x]".
  WriteFile("x", ShowRule("X"));
  WriteFile("--", ShowRule("DD"));
  WriteFile("f", "");

  std::vector<std::string> args;
  // Taken by value because the parameter is const and shared, while the placeholders are replaced
  // in place.
  for (std::string arg : c.args) {
    if (arg == "{A}") arg = a;
    if (arg == "{B}") arg = b;
    // The whole argument is replaced, so text after "{A}" in a table row would be lost.
    if (arg.starts_with("--config={A}")) arg = "--config=" + a;
    if (arg.starts_with("-c={A}")) arg = "-c=" + a;
    args.push_back(arg);
  }
  // The help shows the path of the configuration found by the search, which is known only here,
  // not when the table is built.
  const std::string out = c.out == "{HELP}" ? HelpText(found) : c.out;

  ExpectOutcome(Murvex(args), {c.status, out, c.err});
  // Checked after the run: a preview creates ~/.local, whereas help, version and errors must end
  // before anything is written to the home directory.
  EXPECT_EQ(Exists(home_ + "/.local"), c.previews) << "data home created";
}

// The kinds of outcome: a preview (which touches the data directory), the
// help, the version, a command-line error (255), a fatal report (1).
ArgCase Shows(const char* name, std::vector<std::string> args, std::string out) {
  return {name, std::move(args), 0, std::move(out), "", true};
}
ArgCase Help(const char* name, std::vector<std::string> args) {
  return {name, std::move(args), 0, "{HELP}", "", false};
}
ArgCase Version(const char* name, std::vector<std::string> args) {
  return {name, std::move(args), 0, std::string(MURVEX_VERSION) + "\n", "", false};
}
ArgCase Malformed(const char* name, std::vector<std::string> args, std::string_view message) {
  return {name, std::move(args), 255, "", ErrorText(message), false};
}
// An empty file path counts as no file even when extras follow, and it ends with status 1, not the
// 255 of a malformed line.
ArgCase NoFile(const char* name, std::vector<std::string> args) {
  return {name, std::move(args), 1, "", Fatal("no arguments!"), false};
}

// Rows that look alike differ in one rule. "-c= x f" has an empty value after the equals sign, so
// x becomes the configuration and the output is "X[f]"; "-c= -x f" fails because an option cannot
// be that value. A separate empty argument, as in "-c '' f", is a real value: it turns the search
// off, and the built-in description "empty" appears instead of "D[f]".
INSTANTIATE_TEST_SUITE_P(
    E2e, CommandLineTest,
    ::testing::Values(
        NoFile("NoArguments", {}), NoFile("EmptyFilePath", {""}),
        NoFile("EmptyFilePathWithExtras", {"", "x"}), Help("HelpAfterFile", {"f", "-h"}),
        Help("HelpBeforeFile", {"-h", "f"}), Help("LongHelp", {"--help"}),
        Help("HelpWinsOverUnknownOption", {"-x", "-h"}),
        Help("HelpWinsOverMissingValue", {"-h", "-c"}),
        Help("HelpWinsOverVersion", {"--version", "-h"}),
        Help("HelpShowsSearchDefaultDespiteC", {"-c", "{A}", "-h"}),
        Shows("HelpAfterDashDashIsAFile", {"--", "-h"}, "D[-h]\n"),
        Malformed("HelpAfterDashDashDoesNotHideError", {"-x", "--", "-h"}, "unknown argument -x"),
        Version("Version", {"--version"}),
        Version("VersionWithFileShowsNoPreview", {"--version", "f"}),
        Malformed("UnknownOption", {"-x"}, "unknown argument -x"),
        Malformed("NegativeNumberIsAnOption", {"f", "-5"}, "unknown argument -5"),
        Shows("NegativeNumberAfterDashDash", {"f", "--", "-5"}, "D[f]\nD[-5]\n"),
        Shows("EveryDashDashDropped", {"--", "f", "--", "x"}, "D[f]\nD[x]\n"),
        Shows("LoneDashIsPositional", {"-", "f"}, "D[-]\nD[f]\n"),
        Shows("ThreeDashesArePositional", {"---", "f"}, "D[---]\nD[f]\n"),
        Shows("ConfigLongWithEquals", {"--config={A}", "f"}, "A[f]\n"),
        Shows("ConfigShortWithEquals", {"-c={A}", "f"}, "A[f]\n"),
        Shows("ConfigOneDashLongName", {"-config", "{A}", "f"}, "A[f]\n"),
        Shows("ConfigThreeDashesShortName", {"---c", "{A}", "f"}, "A[f]\n"),
        Shows("ConfigTwoDashesShortName", {"--c", "{A}", "f"}, "A[f]\n"),
        Shows("ConfigAmidPositionals", {"f", "e0", "-c", "{A}", "e1"}, "A[f]\nA[e0]\nA[e1]\n"),
        Shows("EmptyEqualsValueTakesNextArgument", {"-c=", "x", "f"}, "X[f]\n"),
        Shows("DashDashTakenAsValue", {"-c", "--", "f"}, "DD[f]\n"),
        Shows("LastConfigWins", {"-c", "{A}", "-c", "{B}", "f"}, "B[f]\n"),
        Shows("EmptyConfigOverridesSearch", {"-c", "", "f"}, "empty\n"),
        Malformed("ConfigAsLastArgument", {"f", "-c"}, "missing value for -c"),
        Malformed("LongConfigAsLastArgument", {"f", "--config"}, "missing value for --config"),
        Malformed("ConfigFollowedByOption", {"-c", "-x", "f"}, "missing value for -c"),
        Malformed("EmptyEqualsFollowedByOption", {"-c=", "-x", "f"}, "missing value for -c="),
        Malformed("HelpWithValue", {"--help=1"}, "unknown argument --help=1"),
        Malformed("VersionWithValue", {"f", "--version=1"}, "unknown argument --version=1"),
        Malformed("NoPrefixMatching", {"--conf=x", "f"}, "unknown argument --conf=x")),
    [](const ::testing::TestParamInfo<ArgCase>& info) { return std::string(info.param.name); });

// The usage line names the program by its last path element, while the
// fatal report repeats argv[0] whole.
struct ProgramNameCase {
  const char* argv0;
  const char* name;
};

void PrintTo(const ProgramNameCase& c, std::ostream* os) { *os << c.argv0; }

class ProgramNameTest : public MurvexTest, public ::testing::WithParamInterface<ProgramNameCase> {};

TEST_P(ProgramNameTest, UsageAndReportPrefix) {
  // Changes only what the program is told it is called; the binary that runs stays the same.
  argv0_ = GetParam().argv0;
  const std::string usage = std::string("Usage: ") + GetParam().name +
                            " [--config CONFIG] FILEPATH [EXTRAS [EXTRAS ...]]";
  {
    SCOPED_TRACE("command-line error");
    ExpectOutcome(
        Murvex({"-x"}),
        {255, "", std::string(MURVEX_VERSION) + "\n" + usage + "\nerror: unknown argument -x\n"});
  }
  {
    SCOPED_TRACE("help");
    RunResult r = Murvex({"-h"});
    EXPECT_EQ(r.Describe(), "exit 0");
    // Compares the help up to its first blank line, which is the version and the usage. Without a
    // blank line, find gives npos and the whole output is compared.
    EXPECT_EQ(r.out.substr(0, r.out.find("\n\n")), std::string(MURVEX_VERSION) + "\n" + usage);
  }
  {
    SCOPED_TRACE("fatal report");
    // With "/usr/bin/murvex" the usage says "murvex", but this line starts with "/usr/bin/murvex:
    // ".
    ExpectOutcome(Murvex({}), {1, "", std::string(GetParam().argv0) + ": no arguments!\n"});
  }
}

INSTANTIATE_TEST_SUITE_P(E2e, ProgramNameTest,
                         ::testing::Values(ProgramNameCase{"/usr/bin/murvex", "murvex"},
                                           ProgramNameCase{"./tools/murvex-dev", "murvex-dev"},
                                           ProgramNameCase{"murvex", "murvex"}));

// Uses the bare fixture, because CommandLineTest writes a configuration that the search would find
// and show as the default.
TEST_F(MurvexTest, HelpWithoutConfigurationShowsNoDefault) {
  ExpectOutcome(Murvex({"--help"}), {0, HelpText(""), ""});
}

}  // namespace
}  // namespace murvex::testing
