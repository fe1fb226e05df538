/*
 * Checks how home prefixes are expanded, how base directories are derived from environment
 * variables and how a configuration file is searched for in them. The table tests pass their
 * variables through FromEnv as a map, so the process environment does not affect them; one test
 * sets a real variable to cover the default lookup. The search tests fill a BaseDirs by hand and
 * create files under a scratch directory.
 */
#include "base/xdg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "base/testing/scoped_env.h"
#include "base/testing/scratch_dir.h"

namespace murvex {
namespace {

using Env = std::map<std::string, std::string>;
using murvex::testing::ScopedEnv;
using murvex::testing::ScratchDir;

// A name missing from env gives a null pointer while an empty value gives a pointer to "", so a
// case can tell unset from set but empty. The pointers refer to env's own strings and stay valid
// only while env lives unchanged.
BaseDirs FromEnv(const Env& env) {
  return BaseDirs::FromEnvironment([&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

// A leading "~" or "$HOME" is replaced even when no slash follows, so "~cfg" gives "/home/u/cfg".
// A value without such a prefix is not cleaned: "/a//b/" comes back unchanged.
TEST(ExpandHomeTest, Table) {
  struct Case {
    std::string value, home, want;
  } cases[] = {
      {"~", "/home/u", "/home/u"},
      {"~/cfg", "/home/u", "/home/u/cfg"},
      {"~cfg", "/home/u", "/home/u/cfg"},
      {"~/a//./b/../c/", "/home/u/", "/home/u/a/c"},
      {"~/x", "/", "/x"},
      {"$HOME", "/home/u", "/home/u"},
      {"$HOME/cfg", "/home/u", "/home/u/cfg"},
      {"$HOMEcfg", "/home/u", "/home/u/cfg"},
      {"$HOM", "/home/u", "$HOM"},
      {"/a//b/", "/home/u", "/a//b/"},
      {"rel/~", "/home/u", "rel/~"},
      {"", "/home/u", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandHome(c.value, c.home), c.want) << c.value << " with home " << c.home;
  }
}

// In "/a:rel::~/b:/a:$HOME/b:/c/" the relative and the empty element drop out, "~/b" becomes
// "/home/u/b", and the second "/a" and "$HOME/b" are duplicates, the latter only after expansion.
// When no element is left, as in "rel:other:", "/etc/xdg" is expected.
TEST(BaseDirsTest, Table) {
  struct Case {
    Env env;
    std::string home, config_home, data_home;
    std::vector<std::string> config_dirs;
  } cases[] = {
      {{}, "/", "/.config", "/.local/share", {"/etc/xdg"}},
      {{{"HOME", ""}}, "/", "/.config", "/.local/share", {"/etc/xdg"}},
      {{{"HOME", "/home/u"}}, "/home/u", "/home/u/.config", "/home/u/.local/share", {"/etc/xdg"}},
      // HOME itself is taken as it is; the defaults under it are cleaned.
      {{{"HOME", "/home/u/"}}, "/home/u/", "/home/u/.config", "/home/u/.local/share", {"/etc/xdg"}},
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", "data"}},
       "/home/u",
       "/home/u/.config",
       "/home/u/.local/share",
       {"/etc/xdg"}},
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}},
       "/home/u",
       "/home/u/.config",
       "/home/u/.local/share",
       {"/etc/xdg"}},
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "~/cfg"}, {"XDG_DATA_HOME", "$HOME/d/"}},
       "/home/u",
       "/home/u/cfg",
       "/home/u/d",
       {"/etc/xdg"}},
      // An absolute value that needs no expansion is not normalised.
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/c//x/"}, {"XDG_DATA_HOME", "/data/"}},
       "/home/u",
       "/c//x/",
       "/data/",
       {"/etc/xdg"}},
      // A relative home makes "~" relative, so the default is used.
      {{{"HOME", "rel"}, {"XDG_CONFIG_HOME", "~/cfg"}},
       "rel",
       "rel/.config",
       "rel/.local/share",
       {"/etc/xdg"}},
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_DIRS", "/a:rel::~/b:/a:$HOME/b:/c/"}},
       "/home/u",
       "/home/u/.config",
       "/home/u/.local/share",
       {"/a", "/home/u/b", "/c/"}},
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_DIRS", "rel:other:"}},
       "/home/u",
       "/home/u/.config",
       "/home/u/.local/share",
       {"/etc/xdg"}},
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_DIRS", ""}},
       "/home/u",
       "/home/u/.config",
       "/home/u/.local/share",
       {"/etc/xdg"}},
  };
  for (const Case& c : cases) {
    std::string env_text;
    for (const auto& [k, v] : c.env) env_text += k + "=" + v + " ";
    BaseDirs dirs = FromEnv(c.env);
    EXPECT_EQ(dirs.home, c.home) << env_text;
    EXPECT_EQ(dirs.config_home, c.config_home) << env_text;
    EXPECT_EQ(dirs.data_home, c.data_home) << env_text;
    EXPECT_EQ(dirs.config_dirs, c.config_dirs) << env_text;
  }
}

TEST(BaseDirsTest, ReadsTheProcessEnvironmentByDefault) {
  // Declared outside the block, so the check reads the stored result after env has been destroyed.
  BaseDirs dirs;
  {
    ScopedEnv env("XDG_CONFIG_HOME", "/from/the/environment");
    dirs = BaseDirs::FromEnvironment();
  }
  EXPECT_EQ(dirs.config_home, "/from/the/environment");
}

class FindConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an unusable
    // root.
    ASSERT_TRUE(scratch_.ok());
    root_ = scratch_.path();
    dirs_.config_home = root_ + "/home";
    // With the slash after etc1, plain concatenation would give "etc1//murvex.conf", which the
    // expected paths rule out.
    dirs_.config_dirs = {root_ + "/etc1/", root_ + "/etc2"};
  }

  void Touch(const std::string& rel) { scratch_.Write(rel, "x"); }

  ScratchDir scratch_{"xdg_test"};
  std::string root_;
  BaseDirs dirs_;
};

TEST_F(FindConfigTest, NothingFound) {
  EXPECT_EQ(dirs_.FindConfig("murvex/murvex.conf"), std::nullopt);
}

TEST_F(FindConfigTest, ConfigHomeComesFirst) {
  Touch("home/murvex/murvex.conf");
  Touch("etc1/murvex/murvex.conf");
  EXPECT_EQ(dirs_.FindConfig("murvex/murvex.conf"), root_ + "/home/murvex/murvex.conf");
}

TEST_F(FindConfigTest, DirectoriesInOrderJoinedAndCleaned) {
  Touch("etc2/murvex.conf");
  EXPECT_EQ(dirs_.FindConfig("murvex.conf"), root_ + "/etc2/murvex.conf");
  // The file in etc2 is still there, so the next answer shows that the earlier directory wins.
  Touch("etc1/murvex.conf");
  EXPECT_EQ(dirs_.FindConfig("./murvex.conf"), root_ + "/etc1/murvex.conf");
}

TEST_F(FindConfigTest, AnyKindOfFileCountsAndLinksAreFollowed) {
  std::filesystem::create_directories(root_ + "/home/murvex/murvex.conf");
  EXPECT_EQ(dirs_.FindConfig("murvex/murvex.conf"), root_ + "/home/murvex/murvex.conf");

  std::filesystem::create_directories(root_ + "/etc1");
  // The target is relative to etc1, where nothing is called "missing", so the link leads nowhere
  // and the search has to go on to etc2.
  ASSERT_EQ(symlink("missing", (root_ + "/etc1/dangling.conf").c_str()), 0);
  Touch("etc2/dangling.conf");
  EXPECT_EQ(dirs_.FindConfig("dangling.conf"), root_ + "/etc2/dangling.conf");
}

}  // namespace
}  // namespace murvex
