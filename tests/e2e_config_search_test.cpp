// Which configuration file a run uses when no -c is given: the XDG search
// over the configuration home and directories, murvex/murvex.conf before
// murvex.conf, with home expansion and relative values dropped.

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e_env.h"

namespace murvex::testing {
namespace {

struct SearchCase {
  const char* name;
  // "{S}", "{H}" and "{W}" stand for the scratch, home and working
  // directories; "{s}" for the scratch directory without its leading "/".
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  std::vector<std::pair<std::string, std::string>> files;  // path, tag ("" makes a directory)
  std::string out;                                         // the preview of the empty file f
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class ConfigSearchTest : public MurvexTest, public ::testing::WithParamInterface<SearchCase> {
 protected:
  std::string Expand(std::string s) const {
    const std::pair<std::string, std::string> tokens[] = {
        {"{S}", scratch_}, {"{H}", home_}, {"{W}", work_}, {"{s}", scratch_.substr(1)}};
    for (const auto& [token, value] : tokens) {
      for (size_t at; (at = s.find(token)) != std::string::npos;)
        s.replace(at, token.size(), value);
    }
    return s;
  }
};

TEST_P(ConfigSearchTest, Winner) {
  const SearchCase& c = GetParam();
  for (const auto& [name, value] : c.env) {
    env_[name] = value ? std::optional<std::string>(Expand(*value)) : std::nullopt;
  }
  for (const auto& [path, tag] : c.files) {
    if (tag.empty()) {
      MakeDir(Expand(path));
    } else {
      WriteFile(Expand(path), ShowRule(tag));
    }
  }
  WriteFile("f", "");
  ExpectOutcome(Murvex({"f"}), {0, c.out, ""});
}

using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;
using Files = std::vector<std::pair<std::string, std::string>>;

INSTANTIATE_TEST_SUITE_P(
    E2e, ConfigSearchTest,
    ::testing::Values(
        SearchCase{"NothingFound", {}, {}, "empty\n"},
        SearchCase{"HomeFile", {}, Files{{"{H}/.config/murvex.conf", "B"}}, "B[f]\n"},
        SearchCase{"HomeSubdirBeatsHomeFile",
                   {},
                   Files{{"{H}/.config/murvex/murvex.conf", "A"}, {"{H}/.config/murvex.conf", "B"}},
                   "A[f]\n"},
        SearchCase{
            "HomeSubdirBeatsDirSubdir", Env{{"XDG_CONFIG_DIRS", "{S}/d1"}},
            Files{{"{H}/.config/murvex/murvex.conf", "A"}, {"{S}/d1/murvex/murvex.conf", "C"}},
            "A[f]\n"},
        SearchCase{"DirSubdirBeatsHomeFile", Env{{"XDG_CONFIG_DIRS", "{S}/d1"}},
                   Files{{"{H}/.config/murvex.conf", "B"}, {"{S}/d1/murvex/murvex.conf", "C"}},
                   "C[f]\n"},
        SearchCase{"DirFileUsedLast", Env{{"XDG_CONFIG_DIRS", "{S}/d1"}},
                   Files{{"{S}/d1/murvex.conf", "C"}}, "C[f]\n"},
        SearchCase{"DirsInOrder", Env{{"XDG_CONFIG_DIRS", "{S}/d1:{S}/d2"}},
                   Files{{"{S}/d1/murvex/murvex.conf", "C"}, {"{S}/d2/murvex/murvex.conf", "E"}},
                   "C[f]\n"},
        SearchCase{"LaterDirSubdirBeatsEarlierDirFile", Env{{"XDG_CONFIG_DIRS", "{S}/d1:{S}/d2"}},
                   Files{{"{S}/d1/murvex.conf", "C"}, {"{S}/d2/murvex/murvex.conf", "E"}},
                   "E[f]\n"},
        SearchCase{
            "ConfigHomeVariable", Env{{"XDG_CONFIG_HOME", "{S}/cfg"}},
            Files{{"{S}/cfg/murvex/murvex.conf", "F"}, {"{H}/.config/murvex/murvex.conf", "A"}},
            "F[f]\n"},
        SearchCase{
            "RelativeConfigHomeIgnored", Env{{"XDG_CONFIG_HOME", "cfg"}},
            Files{{"{W}/cfg/murvex/murvex.conf", "F"}, {"{H}/.config/murvex/murvex.conf", "A"}},
            "A[f]\n"},
        SearchCase{
            "TildeConfigHome", Env{{"XDG_CONFIG_HOME", "~/cfg"}},
            Files{{"{H}/cfg/murvex/murvex.conf", "F"}, {"{H}/.config/murvex/murvex.conf", "A"}},
            "F[f]\n"},
        SearchCase{
            "DollarHomeConfigHome", Env{{"XDG_CONFIG_HOME", "$HOME/cfg"}},
            Files{{"{H}/cfg/murvex/murvex.conf", "F"}, {"{H}/.config/murvex/murvex.conf", "A"}},
            "F[f]\n"},
        SearchCase{"RelativeDirDropped", Env{{"XDG_CONFIG_DIRS", "rel:{S}/d2"}},
                   Files{{"{W}/rel/murvex/murvex.conf", "C"}, {"{S}/d2/murvex/murvex.conf", "E"}},
                   "E[f]\n"},
        SearchCase{"TildeInDirs", Env{{"XDG_CONFIG_DIRS", "::~/d:"}},
                   Files{{"{H}/d/murvex/murvex.conf", "C"}}, "C[f]\n"},
        // Without HOME the home directory is "/", which "~" then stands for;
        // the data home is pointed into the scratch directory so that the
        // run writes nothing under "/".
        SearchCase{"UnsetHomeIsRoot",
                   Env{{"HOME", std::nullopt},
                       {"XDG_DATA_HOME", "{S}/data"},
                       {"XDG_CONFIG_HOME", "~{s}/cfg"}},
                   Files{{"{S}/cfg/murvex/murvex.conf", "F"}}, "F[f]\n"},
        SearchCase{
            "EmptyHomeIsRoot",
            Env{{"HOME", ""}, {"XDG_DATA_HOME", "{S}/data"}, {"XDG_CONFIG_HOME", "~{s}/cfg"}},
            Files{{"{S}/cfg/murvex/murvex.conf", "F"}}, "F[f]\n"},
        // Any existing entry ends the search, a directory too: reading it
        // yields no rule, and the built-in preview follows.
        SearchCase{"DirectoryEndsTheSearch",
                   {},
                   Files{{"{H}/.config/murvex/murvex.conf", ""}, {"{H}/.config/murvex.conf", "B"}},
                   "empty\n"}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murvex::testing
