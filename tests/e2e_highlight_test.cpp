// The built-in preview of text files: highlighted in terminal colours,
// formatter and style from the environment, the file's own control
// characters kept away from the terminal.

#include <re2/re2.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e_env.h"

namespace murvex::testing {
namespace {

const char kPython[] = "def f():\n    # c\n";
// kPython under "pygments" in 8 colours: Keyword bold #008000, NameFunction
// #0000FF, Comment italic #408080, TextWhitespace #bbbbbb (no line feed is
// coloured).
const char kPythonOut[] =
    "\x1b[1m\x1b[32mdef\x1b[0m \x1b[1m\x1b[34mf\x1b[0m():\n"
    "    \x1b[3m\x1b[36m# c\x1b[0m\n";
// kPython under "swapoff" in 8 colours: Keyword bold #0080a0, NameFunction
// #0060f8, Comment italic #808080, nothing for whitespace.
const char kPythonSwapoff[] =
    "\x1b[1m\x1b[36mdef\x1b[0m \x1b[1m\x1b[34mf\x1b[0m():\n"
    "    \x1b[3m\x1b[1m\x1b[30m# c\x1b[0m\n";

TEST_F(MurvexTest, HighlightsTextFiles) {
  struct Case {
    const char* name;
    std::string content;
    std::string out;
  };
  const Case cases[] = {
      {"f.py", kPython, kPythonOut},
      // A backup copy is highlighted as its original.
      {"f.py.bak", kPython, kPythonOut},
      {"f.py.orig", kPython, kPythonOut},
      // No lexer for the name: the plain-text lexer, the text unchanged.
      {"notes", "plain words, def and # not code\n", "plain words, def and # not code\n"},
      // CR LF and lone CR come out as LF.
      {"dos-notes", "one\r\ntwo\rthree\r\n", "one\ntwo\nthree\n"},
      // JSON is a text type too: NameTag bold #008000, KeywordConstant.
      {"d.json", "{\"a\": true}\n",
       "{\x1b[1m\x1b[32m\"a\"\x1b[0m:\x1b[37m \x1b[0m\x1b[1m\x1b[32mtrue\x1b[0m}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.name, c.content);
    ExpectOutcome(Murvex({c.name}), {0, c.out, ""});
  }
}

TEST_F(MurvexTest, FormatterFromTheEnvironment) {
  WriteFile("f.py", kPython);
  struct Case {
    std::optional<std::string> value;
    std::string out;
  };
  const Case cases[] = {
      {std::nullopt, kPythonOut},
      {"", kPythonOut},
      {"terminal8", kPythonOut},
      {"terminal", kPythonOut},
      {"noop", kPython},
      {"no-such-formatter", kPython},
      {"Terminal256", kPython},
      {"TERMINAL8", kPython},
      {"tokens",
       "&Token{Keyword, \"def\"}\n&Token{Text, \" \"}\n&Token{NameFunction, \"f\"}\n"
       "&Token{Punctuation, \"(\"}\n&Token{Punctuation, \")\"}\n&Token{Punctuation, \":\"}\n"
       "&Token{TextWhitespace, \"\\n\"}\n&Token{Text, \"    \"}\n"
       "&Token{CommentSingle, \"# c\"}\n&Token{TextWhitespace, \"\\n\"}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? "\"" + *c.value + "\"" : "unset");
    env_["MURVEX_HIGHLIGHT_FORMATTER"] = c.value;
    ExpectOutcome(Murvex({"f.py"}), {0, c.out, ""});
  }
}

TEST_F(MurvexTest, StyleFromTheEnvironment) {
  WriteFile("f.py", kPython);
  env_["MURVEX_HIGHLIGHT_STYLE"] = "";
  ExpectOutcome(Murvex({"f.py"}), {0, kPythonOut, ""});
  env_["MURVEX_HIGHLIGHT_STYLE"] = "pygments";
  ExpectOutcome(Murvex({"f.py"}), {0, kPythonOut, ""});
  // An unknown name, or a known one in another letter case: the fallback.
  for (const char* name : {"no-such-style", "Monokai"}) {
    env_["MURVEX_HIGHLIGHT_STYLE"] = name;
    ExpectOutcome(Murvex({"f.py"}), {0, kPythonSwapoff, ""});
  }
}

TEST_F(MurvexTest, HighlightInfoMessages) {
  WriteFile("f.py", kPython);
  env_["MURVEX_DEBUG"] = "1";
  env_["MURVEX_HIGHLIGHT_STYLE"] = "no-such-style";
  RunResult r = Murvex({"-c", "", "f.py"});
  EXPECT_EQ(r.Describe(), "exit 0");
  EXPECT_EQ(r.out, kPythonSwapoff);
  const std::vector<std::string> want = {
      PlainLogPattern("info", "\"detected mimetype is text/.*\""),
      PlainLogLine("warning", "\"configuration file was not supplied\""),
      PlainLogLine("info", "\"printing f.py with syntax highlighting\""),
      PlainLogLine("info", "\"Using style from environment: no-such-style\\n\""),
  };
  size_t start = 0;
  std::vector<std::string> lines;
  for (size_t nl; (nl = r.err.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(r.err.substr(start, nl - start));
  }
  ASSERT_EQ(lines.size(), want.size()) << r.err;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(RE2::FullMatch(lines[i], want[i])) << lines[i] << "\npattern: " << want[i];
  }
}

// A file that tries to write the clipboard, set the window title and clear
// the screen, through 7-bit introducers, UTF-8 encoded C1 introducers and
// raw C1 bytes: none of it reaches the terminal, whatever the formatter.
TEST_F(MurvexTest, FileCannotDriveTheTerminal) {
  WriteFile("hostile.txt",
            "clipboard \x1b]52;c;aGVsbG8=\x07\n"
            "title \x1b]0;owned\x1b\\\n"
            "clear \x1b[2J\x1b[H\n"
            "c1 \xc2\x9d"
            "0;owned\xc2\x9c \xc2\x9b"
            "2J\n"
            "raw \x9b"
            "2J \x9d"
            "2;t\x07\n"
            "tab\tkept, \xc3\xa9 kept\n");
  const std::string safe =
      "clipboard ?]52;c;aGVsbG8=?\n"
      "title ?]0;owned?\\\n"
      "clear ?[2J?[H\n"
      "c1 ?0;owned? ?2J\n"
      "raw ?2J ?2;t?\n"
      "tab\tkept, \xc3\xa9 kept\n";
  for (const char* formatter : {"terminal8", "terminal16", "terminal256", "terminal16m", "noop"}) {
    SCOPED_TRACE(formatter);
    env_["MURVEX_HIGHLIGHT_FORMATTER"] = formatter;
    RunResult r = Murvex({"hostile.txt"});
    EXPECT_EQ(r.Describe(), "exit 0");
    EXPECT_EQ(r.out, safe);
    EXPECT_EQ(r.err, "");
  }
  env_["MURVEX_HIGHLIGHT_FORMATTER"] = "json";
  RunResult r = Murvex({"hostile.txt"});
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("clipboard \\u001b]52;c;aGVsbG8=\\u0007"), std::string::npos) << r.out;
}

// The reader went away: the writer stops and the run ends as a success.
TEST_F(MurvexTest, ClosedOutputEndsTheRunQuietly) {
  std::string big;
  for (int i = 0; i < 100000; ++i) big += "line " + std::to_string(i) + " of a long log\n";
  WriteFile("long.log", big);
  RunRequest req = Request({"long.log"});
  req.stdout_reader_closed = true;
  ExpectOutcome(RunBinary(req), {0, "", ""});
}

}  // namespace
}  // namespace murvex::testing
