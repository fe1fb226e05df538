#include "internal_writers/highlight.h"

#include <string>

#include <gtest/gtest.h>

#include "base/testing/capture.h"
#include "base/testing/scoped_env.h"
#include "base/testing/scratch_dir.h"
#include "diaglog/diaglog.h"

namespace murvex {
namespace {

using murvex::testing::Capture;
using murvex::testing::ScopedEnv;
using murvex::testing::ScratchDir;

const char kPython[] = "def f():\n    # c\n";
// kPython as the Python lexer and the "pygments" style give it.
const char kPythonOut[] =
    "\x1b[1m\x1b[32mdef\x1b[0m \x1b[1m\x1b[34mf\x1b[0m():\n"
    "    \x1b[3m\x1b[36m# c\x1b[0m\n";

class HighlightTest : public ::testing::Test {
 protected:
  // The Info messages are checked end to end; here they would only be noise.
  void SetUp() override { diaglog::SetThreshold(diaglog::Level::Warn); }
  void TearDown() override { diaglog::SetThreshold(diaglog::Level::Info); }

  // What the highlighting writer prints for the file at path, or "error: "
  // and the constructor's or the writer's error.
  std::string Preview(const std::string& path) {
    Result<PreviewWriter> w = NewHighlightWriter("unused.mgc", "text/plain", path);
    if (!w.ok()) return "constructor error: " + w.message();
    return Capture(w.value());
  }

  ScratchDir dir_{"murvex-highlight"};
  ScopedEnv formatter_{"MURVEX_HIGHLIGHT_FORMATTER", nullptr};
  ScopedEnv style_{"MURVEX_HIGHLIGHT_STYLE", nullptr};
};

TEST_F(HighlightTest, LexerByFileNameWithFallbackAndBackupSuffixes) {
  const struct {
    const char* name;
    const char* text;
    const char* want;
  } cases[] = {
      {"f.py", kPython, kPythonOut},
      {"f.py.bak", kPython, kPythonOut},
      {"f.py~", kPython, kPythonOut},
      // No lexer for the name: the text as it is.
      {"notes.unknown-kind", kPython, kPython},
      {"README", "def x\n", "def x\n"},
      // Line endings are made uniform before lexing.
      {"crlf.unknown", "a\r\nb\rc\r\n\r\nd", "a\nb\nc\n\nd"},
      {"empty.unknown", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Preview(dir_.Write(c.name, c.text)), c.want);
  }
}

TEST_F(HighlightTest, FormatterAndStyleFromTheEnvironment) {
  const std::string path = dir_.Write("f.py", "def f\n");
  const std::string keyword16m = "\x1b[1m\x1b[38;2;0;128;0mdef\x1b[0m";  // pygments: bold #008000
  const struct {
    const char* formatter;
    const char* style;
    std::string want_prefix;
  } cases[] = {
      {nullptr, nullptr, "\x1b[1m\x1b[32mdef\x1b[0m"},
      {"", "", "\x1b[1m\x1b[32mdef\x1b[0m"},  // empty: as unset
      {"terminal", nullptr, "\x1b[1m\x1b[32mdef\x1b[0m"},
      {"terminal16m", nullptr, keyword16m},
      {"terminal16m", "pygments", keyword16m},
      // Unknown and wrong-case formatters: the plain text.
      {"noop", "monokai", "def f\n"},
      {"nope", nullptr, "def f\n"},
      {"Terminal256", nullptr, "def f\n"},
      // Pygments' monokai: Keyword #66d9ef.
      {"terminal16m", "monokai", "\x1b[38;2;102;217;239mdef\x1b[0m"},
      // Unknown and wrong-case styles: swapoff's keywords (bold #0080a0).
      {"terminal16m", "no-such-style", "\x1b[1m\x1b[38;2;0;128;160mdef\x1b[0m"},
      {"terminal16m", "Monokai", "\x1b[1m\x1b[38;2;0;128;160mdef\x1b[0m"},
      {"json", nullptr, "[\n  {\"type\": \"Keyword\", \"value\": \"def\"},\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.formatter ? c.formatter : "(unset)") + " " +
                 (c.style ? c.style : "(unset)"));
    ScopedEnv f("MURVEX_HIGHLIGHT_FORMATTER", c.formatter);
    ScopedEnv s("MURVEX_HIGHLIGHT_STYLE", c.style);
    const std::string out = Preview(path);
    EXPECT_EQ(out.substr(0, c.want_prefix.size()), c.want_prefix) << out;
  }
}

TEST_F(HighlightTest, ReadErrorsComeFromTheConstructor) {
  const std::string missing = dir_.Path("gone.py");
  EXPECT_EQ(Preview(missing), "constructor error: open " + missing + ": no such file or directory");
  EXPECT_EQ(Preview(dir_.path()), "constructor error: read " + dir_.path() + ": is a directory");
}

TEST_F(HighlightTest, TokensAreConsumedByTheFirstCall) {
  Result<PreviewWriter> w =
      NewHighlightWriter("unused.mgc", "text/plain", dir_.Write("a.txt", "one\ntwo\n"));
  ASSERT_TRUE(w.ok()) << w.message();
  EXPECT_EQ(Capture(w.value()), "one\ntwo\n");
  EXPECT_EQ(Capture(w.value()), "");
}

}  // namespace
}  // namespace murvex
