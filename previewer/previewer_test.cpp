#include "previewer/previewer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/testing/scoped_env.h"
#include "base/testing/scratch_dir.h"
#include "diaglog/diaglog.h"
#include "mimedetect/mimedetect.h"

namespace murvex {
namespace {

using murvex::testing::ScopedEnv;
using murvex::testing::ScratchDir;
using murvex::testing::ScratchFile;

constexpr const char* kDb = "/usr/lib/file/magic.mgc";
using Words = std::vector<std::string>;

class PreviewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    dir_ = scratch_.path();
    notes_ = scratch_.Write("notes.txt", "hello world\n");
    mkdir((dir_ + "/a").c_str(), 0755);
    scratch_.Write("b.txt", "plain words\n");
  }
  void TearDown() override { EXPECT_TRUE(scratch_.Remove()); }

  // NewPreviewer over a configuration file holding config; also checks that
  // the detector was left closed, whatever the outcome.
  Result<Previewer> Run(const std::string& config, const std::string& file = "",
                        Words extras = {}) {
    scratch_.Write("murvex.conf", config);
    Result<Previewer> p =
        NewPreviewer(kDb, file.empty() ? notes_ : file, dir_ + "/murvex.conf", std::move(extras));
    ExpectDetectorClosed();
    return p;
  }
  static void ExpectDetectorClosed() {
    EXPECT_TRUE(mimedetect::OpenWithPath(kDb, mimedetect::kFlagsMimeType).ok());
    mimedetect::Close();
  }
  // "cmd arg..." of the rule that applied, "<none>", or the error.
  static std::string Rule(const Result<Previewer>& r) {
    if (!r.ok()) return "error: " + r.message();
    const Previewer& p = r.value();
    if (p.Command.empty()) return p.Args.empty() ? "<none>" : "<none, but args!>";
    std::string s = p.Command;
    for (const std::string& a : p.Args) s += "|" + a;
    return s;
  }

  ScratchDir scratch_{"murvex-prev"};
  ScopedEnv no_debug_{"MURVEX_DEBUG", nullptr};
  std::string dir_, notes_;
};

TEST_F(PreviewerTest, FirstApplicableRule) {
  const std::string notes = RE2::QuoteMeta(notes_);
  struct Case {
    std::string config, want;
  } cases[] = {
      {"", "<none>"},
      {"\n   \n# only a comment\n", "<none>"},
      {"text/plain cat %murvex-filename%\n", "cat|%murvex-filename%"},
      {"json x\nplain cat -n\n", "cat|-n"},
      {"plain cat", "cat"},                                  // no arguments, no line feed
      {"text/ first a\ntext/plain second\n(\n", "first|a"},  // later lines never compiled
      {"text/plain\nplain second x\n", "second|x"},          // a lone pattern is no rule
      {"# text/plain x\n#text/plain y\ntext/plain ok\n", "ok"},
      {"#?text/plain used\n", "used"},  // a comment is tried as a pattern first
      {"#( x\n", "error: error parsing regexp: missing closing ): `#(`"},
      {"text/plain\tcat\t %murvex-filename%\r\nx y\r\n", "cat|%murvex-filename%"},
      {"  text/plain \t  cat\u00a0-n\u3000\n", "cat|-n"},
      {std::string(70000, 'x') + "\ntext/plain cat\n", "<none>"},
      {"TEXT/PLAIN upper\n(?i)TEXT/PLAIN folded\n", "folded"},
      {".\tany\n", "any"},
      {"fpath ^" + notes + "$ viewer %murvex-filename% -x\n", "viewer|%murvex-filename%|-x"},
      {"fpath notes\\.txt$ viewer\n", "viewer"},
      {"fpath \\.md$ md\ntext/plain txt\n", "txt"},
      {"FPATH notes x\nfpathx notes y\nfpath: notes z\n", "<none>"},  // keyword is exact
      {"fpath ( x\n", "error: error parsing regexp: missing closing ): `(`"},
      {"fpath [a x\ntext/plain never\n", "error: error parsing regexp: missing closing ]: `[a`"},
  };
  for (const Case& c : cases) EXPECT_EQ(Rule(Run(c.config)), c.want) << c.config.substr(0, 200);
}

TEST_F(PreviewerTest, RecordHoldsTheInputs) {
  Result<Previewer> r = Run("plain cat %murvex-extra0%\n", "", {"80", "24"});
  ASSERT_TRUE(r.ok()) << r.message();
  const Previewer& p = r.value();
  EXPECT_EQ(p.MagicDb, kDb);
  EXPECT_EQ(p.FilePath, notes_);
  EXPECT_EQ(p.Extras, (Words{"80", "24"}));
  EXPECT_EQ(p.MimeType, "text/plain");
  EXPECT_EQ(p.Args, (Words{"%murvex-extra0%"}));
}

TEST_F(PreviewerTest, Failures) {
  Result<Previewer> missing = NewPreviewer(kDb, notes_, dir_ + "/nope/murvex.conf", {});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message(), "open " + dir_ + "/nope/murvex.conf: no such file or directory");
  ExpectDetectorClosed();

  // A path whose parent is a regular file: a failure root meets too.
  Result<Previewer> not_dir = NewPreviewer(kDb, notes_, notes_ + "/murvex.conf", {});
  ASSERT_FALSE(not_dir.ok());
  EXPECT_EQ(not_dir.message(), "open " + notes_ + "/murvex.conf: not a directory");
  ExpectDetectorClosed();

  EXPECT_FALSE(NewPreviewer(dir_ + "/no.mgc", notes_, "", {}).ok());
  ExpectDetectorClosed();
}

TEST_F(PreviewerTest, NoConfigurationFile) {
  ScopedEnv debug("MURVEX_DEBUG", "0");  // any non-empty value opens the log
  ::testing::internal::CaptureStderr();
  Result<Previewer> r = NewPreviewer(kDb, notes_, "", {});
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Rule(r), "<none>");
  EXPECT_NE(log.find("level=info msg=\"detected mimetype is text/plain\"\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("level=warning msg=\"configuration file was not supplied\"\n"),
            std::string::npos)
      << log;
  ExpectDetectorClosed();
}

TEST_F(PreviewerTest, ShortPathRuleIsSkippedWithWarnings) {
  const std::string config = "fpath notes\ntext/plain hit\n";
  for (const char* debug : {static_cast<const char*>(nullptr), ""}) {
    ScopedEnv env("MURVEX_DEBUG", debug);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Rule(Run(config)), "hit");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the log is shut";
  }
  ScopedEnv env("MURVEX_DEBUG", "1");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Rule(Run(config)), "hit");
  const std::string log = ::testing::internal::GetCapturedStderr();
  const std::string wanted[] = {
      "level=info msg=\"reading configuration from " + dir_ + "/murvex.conf\"\n",
      "level=info msg=\"found 'fpath' at the beginning, testing match against file path\"\n",
      "level=warning msg=\"found 'fpath' keyword but it's line contains less then 3 "
      "words:\\n[fpath notes]\"\n",
      "level=warning msg=skipping\n",
  };
  for (const std::string& want : wanted) {
    EXPECT_NE(log.find(want), std::string::npos) << want << "in:\n" << log;
  }
  EXPECT_EQ(log.find("matched file path"), std::string::npos);
}

TEST_F(PreviewerTest, MessagesOfAPathMatchAndOfNoMatch) {
  ScopedEnv env("MURVEX_DEBUG", "1");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Rule(Run("fpath notes v %murvex-filename%\n")), "v|%murvex-filename%");
  EXPECT_EQ(Rule(Run("json x\n")), "<none>");
  const std::string log = ::testing::internal::GetCapturedStderr();
  const std::string wanted[] = {
      "level=info msg=\"matched file path against absFpath: " + notes_ + "\"\n",
      "level=info msg=\"didn't find a match in configuration for detected mimetype: "
      "text/plain\\n\"\n",
  };
  for (const std::string& want : wanted) {
    EXPECT_NE(log.find(want), std::string::npos) << want << "in:\n" << log;
  }
}

// Runs in dir_ with PWD naming it, and restores both.
class InDirTest : public PreviewerTest {
 protected:
  void SetUp() override {
    PreviewerTest::SetUp();
    old_cwd_ = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(old_cwd_), 0);
    free(old_cwd_);
    PreviewerTest::TearDown();
  }
  char* old_cwd_ = nullptr;
  ScopedEnv pwd_{"PWD", nullptr};
};

TEST_F(InDirTest, PathRuleMatchesTheCleanedAbsolutePath) {
  setenv("PWD", dir_.c_str(), 1);
  Result<Previewer> r =
      Run("fpath ^" + RE2::QuoteMeta(dir_) + "/b\\.txt$ hit %murvex-filename%\n", "a/../b.txt");
  EXPECT_EQ(Rule(r), "hit|%murvex-filename%");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().FilePath, "a/../b.txt");
}

TEST_F(InDirTest, AbsolutePath) {
  ASSERT_EQ(symlink(dir_.c_str(), (dir_ + "/link").c_str()), 0);
  const std::string link = dir_ + "/link";
  struct Case {
    const char* pwd;  // null: unset
    std::string path, want;
  } cases[] = {
      {nullptr, "/x//y/./z/../w/", "/x/y/w"},
      {nullptr, "/../a", "/a"},
      {nullptr, "a/../b.txt", dir_ + "/b.txt"},
      {nullptr, ".", dir_},
      {link.c_str(), "b.txt", link + "/b.txt"},  // PWD names "." through a link: kept
      {"/", "b.txt", dir_ + "/b.txt"},           // PWD names another directory
      {"link", "b.txt", dir_ + "/b.txt"},        // PWD not absolute
      {"/nonexistent", "b.txt", dir_ + "/b.txt"},
  };
  for (const Case& c : cases) {
    ScopedEnv pwd("PWD", c.pwd);
    Result<std::string> got = AbsolutePath(c.path);
    ASSERT_TRUE(got.ok()) << got.message();
    EXPECT_EQ(got.value(), c.want) << c.path << " with PWD " << (c.pwd ? c.pwd : "unset");
  }
}

TEST_F(InDirTest, WorkingDirectoryGone) {
  const std::string gone = dir_ + "/gone";
  ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  setenv("PWD", gone.c_str(), 1);
  Result<std::string> abs = AbsolutePath("x");
  ASSERT_FALSE(abs.ok());
  EXPECT_EQ(abs.message(), "getwd: no such file or directory");
  EXPECT_EQ(AbsolutePath("/x/../y").value(), "/y");  // absolute paths need no directory

  Result<Previewer> r = Run("text/plain\nfpath x y\n", "x");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "getwd: no such file or directory");
}

// A scratch file that receives the preview.
class WriteTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_GE(fd_, 0); }
  std::string Output() const { return out_.Contents(); }
  static std::string Text(const Status& s) { return s.ok() ? "<ok>" : s.message(); }
  static Previewer Rule(std::string command, Words args, std::string file = "f",
                        Words extras = {}) {
    Previewer p;
    p.FilePath = std::move(file);
    p.Extras = std::move(extras);
    p.MimeType = "text/plain";
    p.Command = std::move(command);
    p.Args = std::move(args);
    return p;
  }

  ScratchFile out_{"murvex-write"};
  const int fd_ = out_.fd();
};

TEST_F(WriteTest, NeedsTheFileNamePlaceholderInAnArgument) {
  for (const Previewer& p : {Rule("cat", {"-n"}), Rule("%murvex-filename%", {}),
                             Rule("sh:", {"echo", "%murvex-filename"})}) {
    EXPECT_EQ(Text(p.Write(fd_)), "no %murvex-filename% found in definition command");
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(WriteTest, DirectModePassesWordsUnquoted) {
  const Previewer p =
      Rule("printf",
           {"[%s]", "%murvex-filename%", "%murvex-extra0%", "%murvex-extra5%", "<%murvex-extra1%>"},
           "my file's.txt", {"$(x)", "a b"});
  EXPECT_EQ(Text(p.Write(fd_)), "<ok>");
  EXPECT_EQ(Output(), "[my file's.txt][$(x)][<a b>]");
}

TEST_F(WriteTest, DirectModeArgumentZeroIsTheCommandWord) {
  EXPECT_EQ(Text(Rule("cat", {"/proc/self/cmdline", "%murvex-filename%"}, "/dev/null").Write(fd_)),
            "<ok>");
  EXPECT_EQ(Output(), std::string_view("cat\0/proc/self/cmdline\0/dev/null\0", 33));
}

TEST_F(WriteTest, ShellModeQuotesThePathAndTheExtras) {
  const Previewer p =
      Rule("sh:",
           {"printf", "'[%s]\\t'", "%murvex-filename%", "%murvex-extra0%", "%murvex-extra1%",
            "--w=%murvex-extra2%", "%murvex-extra3%", "x%murvex-extra4%"},
           "it's a $file;", {"$(echo pwned)", "80", "", "a'b"});
  EXPECT_EQ(Text(p.Write(fd_)), "<ok>");
  EXPECT_EQ(Output(), "[it's a $file;]\t[$(echo pwned)]\t[80]\t[--w=]\t[a'b]\t[x]\t");
}

TEST_F(WriteTest, ShellModeExtraHoldingAPlaceholderStaysOneWord) {
  // Were the text that the first extra puts in scanned again, the second
  // extra's quoted form would land inside the first one's quotes and undo them.
  const Previewer p =
      Rule("sh:", {"printf", "'[%s]'", "%murvex-extra0%%murvex-extra1%", "#", "%murvex-filename%"},
           "f", {"a%murvex-extra1%", "x;echo pwned"});
  EXPECT_EQ(Text(p.Write(fd_)), "<ok>");
  EXPECT_EQ(Output(), "[a%murvex-extra1%x;echo pwned]");
}

TEST_F(WriteTest, ReturnsTheOutcome) {
  EXPECT_EQ(Text(Rule("sh:", {"exit", "2", "#", "%murvex-filename%"}).Write(fd_)), "exit status 2");
  EXPECT_EQ(Text(Rule("sh:", {"kill", "-PIPE", "$$", "#", "%murvex-filename%"}).Write(fd_)),
            "signal: broken pipe");
  EXPECT_EQ(Text(Rule("cat", {"%murvex-filename%"}, "/dev/null").Write(fd_)), "<ok>");
}

TEST_F(WriteTest, LogsTheCommandInDebugNotation) {
  diaglog::SetThreshold(diaglog::Level::Info);
  ::testing::internal::CaptureStderr();
  Status direct = Rule("true", {"%murvex-filename%", "a\"b"}, "x y").Write(fd_);
  Status shell = Rule("sh:", {"true", "%murvex-filename%"}, "x y").Write(fd_);
  Status safe = Rule("sh:", {"true", "%murvex-filename%"}, "/tmp/a-b.txt").Write(fd_);
  const std::string log = ::testing::internal::GetCapturedStderr();
  diaglog::SetThreshold(diaglog::Level::Error);
  EXPECT_TRUE(direct.ok() && shell.ok() && safe.ok());
  // The plain layout quotes the message once more.
  const char* const wanted[] = {
      R"x(msg="previewer's command is (no shell) \"true\" with args: []string{\"x y\", \"a\\\"b\"}\n")x",
      R"x(msg="previewer's command is (shell interpreted): []string{\"true\", \"'x y'\"}\n")x",
      R"x(msg="previewer's command is (shell interpreted): []string{\"true\", \"/tmp/a-b.txt\"}\n")x",
  };
  for (const char* want : wanted) {
    EXPECT_NE(log.find(want), std::string::npos) << want << "\nin:\n" << log;
  }
}

TEST_F(WriteTest, CommandThatCannotStartIsFatal) {
  const Previewer p =
      Rule("no-such-command-murvex", {"-x", "%murvex-filename%", "%murvex-extra0%"});
  EXPECT_EXIT((void)p.Write(fd_), ::testing::ExitedWithCode(1),
              "We've had issues running your command: no-such-command-murvex, "
              "\\[-x %murvex-filename% %murvex-extra0%\\]");
  // In shell mode sh itself is looked up in PATH.
  ScopedEnv path("PATH", "/nonexistent");
  EXPECT_EXIT((void)Rule("sh:", {"true", "%murvex-filename%"}).Write(fd_),
              ::testing::ExitedWithCode(1),
              "We've had issues running your command: sh:, \\[true %murvex-filename%\\]");
}

TEST_F(WriteTest, WithoutARuleTheBuiltInWriterRuns) {
  Previewer p;
  p.MagicDb = "/usr/lib/file/magic.mgc";
  p.FilePath = "/dev/null";
  p.MimeType = "inode/chardevice";  // matched by no table pattern: the description writer
  EXPECT_EQ(Text(p.Write(fd_)), "<ok>");
  EXPECT_EQ(Output(), "character special (1/3)\n");

  p.MagicDb = "/nonexistent/magic.mgc";
  EXPECT_FALSE(p.Write(fd_).ok());
  EXPECT_EQ(Output(), "character special (1/3)\n");
}

}  // namespace
}  // namespace murvex
