/*
 * Builds the scratch world of each end-to-end case and the texts its output is compared with.
 * SetUp must run first, since the path helpers and Request read the directories and env_ it fills.
 * Request turns that state into a RunRequest, which Murvex runs at once and a case may alter
 * before running it itself. The free functions hold no state: they build expected texts and
 * patterns, compare results and inspect directories.
 */
#include "tests/e2e_env.h"

#include <magic.h>
#include <re2/re2.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace murvex::testing {
namespace fs = std::filesystem;

void MurvexTest::SetUp() {
  ASSERT_TRUE(scratch_dir_.ok());
  scratch_ = scratch_dir_.path();
  home_ = scratch_ + "/home";
  work_ = scratch_ + "/work";
  fs::create_directories(home_);
  fs::create_directories(work_);
  env_ = {
      {"HOME", home_},
      {"PWD", work_},
      {"PATH", "/usr/bin:/bin"},
      {"LC_ALL", "C"},
      {"XDG_CONFIG_DIRS", scratch_ + "/xdg"},
  };
}

std::string MurvexTest::WriteFile(std::string_view path, std::string_view content) {
  fs::path p(path);
  if (p.is_relative()) p = fs::path(work_) / p;
  // Qualified because the member of the same name hides the free function; unqualified, this would
  // call itself.
  murvex::testing::WriteFile(p.string(), content);
  return p.string();
}

std::string MurvexTest::MakeDir(std::string_view path) {
  fs::path p(path);
  if (p.is_relative()) p = fs::path(work_) / p;
  fs::create_directories(p);
  return p.string();
}

std::string MurvexTest::Rules(std::string_view lines) {
  // The file name is fixed, so a second call in one case replaces the earlier rules.
  return WriteFile(scratch_ + "/rules.conf", lines);
}

RunRequest MurvexTest::Request(const std::vector<std::string>& args) const {
  RunRequest req;
  req.path = MURVEX_BINARY;
  req.argv.push_back(argv0_);
  req.argv.insert(req.argv.end(), args.begin(), args.end());
  for (const auto& [name, value] : env_) {
    // A nullopt entry is left out, while an empty string is still passed, as "NAME=".
    if (value) req.env.push_back(name + "=" + *value);
  }
  req.cwd = work_;
  return req;
}

RunResult MurvexTest::Murvex(const std::vector<std::string>& args) const {
  return RunBinary(Request(args));
}

std::string MurvexTest::DbName() { return std::to_string(magic_version()) + ".mgc"; }

void ExpectOutcome(const RunResult& r, const Expected& want) {
  // Comparing the description rather than a bare status makes a failure show how the run really
  // ended.
  EXPECT_EQ(r.Describe(), "exit " + std::to_string(want.status));
  EXPECT_EQ(r.out, want.out) << "standard output";
  EXPECT_EQ(r.err, want.err) << "standard error";
}

std::string UsageLine() { return "Usage: murvex [--config CONFIG] FILEPATH [EXTRAS [EXTRAS ...]]"; }

std::string HelpText(std::string_view config_default) {
  std::string config_help = "configuration file to use";
  if (!config_default.empty()) config_help += " [default: " + std::string(config_default) + "]";
  return std::string(MURVEX_VERSION) + "\n" + UsageLine() +
         "\n"
         "\n"
         "Positional arguments:\n"
         "  FILEPATH\n"
         "  EXTRAS                 extra arguments passed to the command\n"
         "\n"
         "Options:\n"
         "  --config CONFIG, -c CONFIG\n"
         "                         " +
         config_help +
         "\n"
         "  --help, -h             display this help and exit\n"
         "  --version              display version and exit\n";
}

std::string ErrorText(std::string_view message) {
  return std::string(MURVEX_VERSION) + "\n" + UsageLine() + "\nerror: " + std::string(message) +
         "\n";
}

std::string Fatal(std::string_view message) { return "murvex: " + std::string(message) + "\n"; }

std::string ShowRule(std::string_view tag) {
  // The doubled backslash leaves \n for printf to interpret; printf reuses its format for each
  // further argument, giving one TAG[word] line per word.
  return ". printf " + std::string(tag) +
         "[%s]\\n %murvex-filename% %murvex-extra0% %murvex-extra1%\n";
}

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads keep a missing directory from throwing: the loop just doesn't run.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  // Directory iteration order is unspecified, and callers compare whole vectors.
  std::sort(names.begin(), names.end());
  return names;
}

bool Exists(const std::string& path) {
  struct stat st;
  // lstat doesn't follow links, so a dangling symlink counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

std::string PlainLogLine(std::string_view level, std::string_view quoted_msg) {
  return PlainLogPattern(level, RE2::QuoteMeta(quoted_msg));
}

std::string PlainLogPattern(std::string_view level, std::string_view msg_pattern) {
  // Unanchored and without the line feed, so match it with RE2::FullMatch against one split line.
  // Fractional seconds don't match.
  return R"re(time="\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d)" level=)re" +
         RE2::QuoteMeta(level) + " msg=" + std::string(msg_pattern);
}

}  // namespace murvex::testing
