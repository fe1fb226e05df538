#include "syntax/format/formatter.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/capture.h"
#include "syntax/format/styles.h"
#include "syntax/format/svg_font.h"
#include "syntax/format/test_tokens.h"

namespace murvex::syntax {
namespace {

using murvex::testing::Capture;
using testing::RepeatedToken;
using testing::VectorTokens;
using T = TokenType;

Style Prepared(const StyleDef& def) {
  Result<Style> s = Style::Prepare(def);
  if (!s.ok()) ADD_FAILURE() << s.message();
  return s.ok() ? std::move(s).value() : Style();
}

Style Named(std::string_view name) {
  const StyleDef* def = FindStyle(name);
  if (def == nullptr) {
    ADD_FAILURE() << "no style " << name;
    return Style();
  }
  return Prepared(*def);
}

// What formatter `name` writes for the tokens in the style (or "error: "
// and the message it returns).
std::string Render(std::string_view name, const Style& style, std::vector<VectorTokens::Item> items,
                   Status end = Status::Ok()) {
  const FormatFunc format = FindFormatter(name);
  if (format == nullptr) {
    ADD_FAILURE() << "no formatter " << name;
    return "";
  }
  const OpenText text = testing::TextOf(items);
  VectorTokens tokens(std::move(items), std::move(end));
  return Capture([&](FdWriter& out) { return format(out, style, tokens, text); });
}

TEST(FormatterTest, RegistryNamesAreExact) {
  EXPECT_EQ(FormatterNames(),
            (std::vector<std::string_view>{"html", "json", "noop", "svg", "terminal", "terminal16",
                                           "terminal16m", "terminal256", "terminal8", "tokens"}));
  EXPECT_EQ(FindFormatter("terminal"), FindFormatter("terminal8"));
  for (const char* name : {"Terminal256", "TERMINAL8", "terminal8 ", "", "json2", "256"}) {
    EXPECT_EQ(FindFormatter(name), nullptr) << name;
  }
}

TEST(Terminal8Test, DefaultStyleSequences) {
  const Style style = Named("pygments");
  struct Case {
    TokenType type;
    const char* text;
    const char* want;
  } cases[] = {
      {T::Keyword, "def", "\x1b[1m\x1b[32mdef\x1b[0m"},
      {T::Comment, "# note", "\x1b[3m\x1b[36m# note\x1b[0m"},
      {T::NameFunction, "main", "\x1b[1m\x1b[34mmain\x1b[0m"},
      // Bold, then the bright colour's own bold.
      {T::NameClass, "Box", "\x1b[1m\x1b[1m\x1b[34mBox\x1b[0m"},
      // nobold, with the colour inherited from Keyword.
      {T::KeywordPseudo, "self", "\x1b[32mself\x1b[0m"},
      // italic, with LiteralString's colour.
      {T::LiteralStringDoc, "\"\"\"doc\"\"\"", "\x1b[3m\x1b[31m\"\"\"doc\"\"\"\x1b[0m"},
      // noitalic undoes Comment's italic; #BC7A00 is nearest #555555.
      {T::CommentPreproc, "#if", "\x1b[1m\x1b[30m#if\x1b[0m"},
      // No entry of its own: its sub-category's, then its category's.
      {T::NameBuiltinPseudo, "self", "\x1b[32mself\x1b[0m"},
      {T::LiteralNumberHex, "0x1f", "\x1b[1m\x1b[30m0x1f\x1b[0m"},
      {T::CommentPreprocFile, "<a.h>", "\x1b[1m\x1b[30m<a.h>\x1b[0m"},
      // #888 is nearest the table's "yellow" #7f7fe0.
      {T::GenericOutput, "out", "\x1b[33mout\x1b[0m"},
      // No entry anywhere up the family: the text alone.
      {T::NameOther, "x", "x"},
      {T::Text, "\n", "\n"},
      {T::Punctuation, "(", "("},
      // An entry that sets only a border writes no sequence and no reset.
      {T::Error, "$", "$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Render("terminal8", style, {{c.type, c.text}}), c.want);
  }
  EXPECT_EQ(Render("terminal8", style,
                   {{T::Keyword, "import"}, {T::Text, " "}, {T::NameNamespace, "os"}}),
            "\x1b[1m\x1b[32mimport\x1b[0m \x1b[1m\x1b[1m\x1b[34mos\x1b[0m");
}

// A token that spans lines is written line by line, each part behind its
// own sequences and reset, and every line feed outside any colour: a reader
// that stops after a line (`| head -n 2`) leaves the terminal as it was.
TEST(TerminalTest, LineFeedsOutsideColour) {
  const Style style = Named("pygments");
  const std::string on = "\x1b[3m\x1b[36m", off = "\x1b[0m";
  struct Case {
    const char* text;
    std::string want;
  } cases[] = {
      {"# a\n# b", on + "# a" + off + "\n" + on + "# b" + off},
      {"\n", "\n"},
      {"#\n\n\n", on + "#" + off + "\n\n\n"},
      {"\n\t#", "\n" + on + "\t#" + off},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Render("terminal8", style, {{T::Comment, c.text}}), c.want);
  }
  // Every depth, with a background too.
  constexpr StyleEntry entries[] = {{T::Keyword, "bold bg:#ff0000 #00ff00"}};
  for (const char* name : {"terminal8", "terminal16", "terminal256", "terminal16m"}) {
    SCOPED_TRACE(name);
    const std::string out = Render(name, Prepared({"test", entries}), {{T::Keyword, "a\nb\n"}});
    const size_t lf = out.find('\n');
    ASSERT_NE(lf, std::string::npos);
    const std::string first = out.substr(0, lf);
    EXPECT_TRUE(first.starts_with("\x1b[1m") && first.ends_with("a\x1b[0m")) << first;
    EXPECT_EQ(out, first + "\n" + first.substr(0, first.size() - 5) + "b\x1b[0m\n");
  }
}

TEST(TerminalTest, ColourDepths) {
  constexpr StyleEntry entries[] = {
      {T::Background, "bg:#ffffff #000000"},
      {T::Keyword, "bold underline italic bg:#ff0000 #00ff00"},
      {T::Comment, "#408080"},
  };
  const Style style = Prepared({"test", entries});
  struct Case {
    const char* formatter;
    const char* keyword;
    const char* comment;
    const char* text;
  } cases[] = {
      {"terminal8", "\x1b[1m\x1b[4m\x1b[3m\x1b[1m\x1b[32m\x1b[1m\x1b[41m", "\x1b[36m", "\x1b[30m"},
      {"terminal", "\x1b[1m\x1b[4m\x1b[3m\x1b[1m\x1b[32m\x1b[1m\x1b[41m", "\x1b[36m", "\x1b[30m"},
      {"terminal16", "\x1b[1m\x1b[4m\x1b[3m\x1b[92m\x1b[101m", "\x1b[36m", "\x1b[30m"},
      {"terminal256", "\x1b[1m\x1b[4m\x1b[3m\x1b[38;5;46m\x1b[48;5;196m", "\x1b[38;5;66m",
       "\x1b[38;5;16m"},
      {"terminal16m", "\x1b[1m\x1b[4m\x1b[3m\x1b[38;2;0;255;0m\x1b[48;2;255;0;0m",
       "\x1b[38;2;64;128;128m", "\x1b[38;2;0;0;0m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formatter);
    // Text has no entry, so only a category entry would colour it: it stays
    // plain, and the page background is never painted behind tokens.
    EXPECT_EQ(
        Render(c.formatter, style, {{T::Keyword, "if"}, {T::Text, " "}, {T::CommentSingle, "#"}}),
        std::string(c.keyword) + "if\x1b[0m " + c.comment + "#\x1b[0m");
    constexpr StyleEntry with_text[] = {{T::Background, "bg:#ffffff #000000"}, {T::Text, ""}};
    EXPECT_EQ(Render(c.formatter, Prepared({"text", with_text}), {{T::Text, "a"}}),
              std::string(c.text) + "a\x1b[0m");
  }
}

TEST(FormatterTest, TextFormatters) {
  const Style style = Named("pygments");
  const std::vector<VectorTokens::Item> items = {
      {T::Keyword, "def"},     {T::Text, " "},  {T::NameFunction, "f"},
      {T::Punctuation, "():"}, {T::Text, "\n"}, {T::LiteralString, "\"a\\b\"\t<&>'"},
      {T::Text, "\n"},
  };
  EXPECT_EQ(Render("noop", style, items), "def f():\n\"a\\b\"\t<&>'\n");
  EXPECT_EQ(Render("json", style, items),
            "[\n"
            "  {\"type\": \"Keyword\", \"value\": \"def\"},\n"
            "  {\"type\": \"Text\", \"value\": \" \"},\n"
            "  {\"type\": \"NameFunction\", \"value\": \"f\"},\n"
            "  {\"type\": \"Punctuation\", \"value\": \"():\"},\n"
            "  {\"type\": \"Text\", \"value\": \"\\n\"},\n"
            "  {\"type\": \"LiteralString\", \"value\": \"\\\"a\\\\b\\\"\\t<&>'\"},\n"
            "  {\"type\": \"Text\", \"value\": \"\\n\"}\n"
            "]\n");
  EXPECT_EQ(Render("json", style, {}), "[\n]\n");
  EXPECT_EQ(Render("tokens", style, items),
            "&Token{Keyword, \"def\"}\n"
            "&Token{Text, \" \"}\n"
            "&Token{NameFunction, \"f\"}\n"
            "&Token{Punctuation, \"():\"}\n"
            "&Token{Text, \"\\n\"}\n"
            "&Token{LiteralString, \"\\\"a\\\\b\\\"\\t<&>'\"}\n"
            "&Token{Text, \"\\n\"}\n");
}

TEST(FormatterTest, Html) {
  constexpr StyleEntry entries[] = {
      {T::Background, "bg:#f8f8f8 #111111"},
      {T::Keyword, "bold #008000"},
      {T::KeywordPseudo, "nobold"},
      {T::Error, "border:#ff0000"},
  };
  EXPECT_EQ(
      Render("html", Prepared({"test", entries}),
             {{T::Keyword, "if"},
              {T::Text, " "},
              {T::KeywordPseudo, "self"},
              {T::Error, "<&\x1b>"},
              {T::Text, "\n"}}),
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n"
      "<pre style=\"color:#111111;background-color:#f8f8f8;tab-size:4\">"
      "<span style=\"color:#008000;font-weight:bold\">if</span>"
      " "
      "<span style=\"color:#008000;font-weight:normal\">self</span>"
      "<span style=\"color:#111111;border:1px solid #ff0000\">&lt;&amp;\xe2\x90\x9b&gt;</span>"
      "\n"
      "</pre>\n</body>\n</html>\n");
}

TEST(FormatterTest, Svg) {
  constexpr StyleEntry entries[] = {
      {T::Background, "bg:#ffffff"},
      {T::Keyword, "bold #008000"},
      {T::Comment, "italic #408080"},
  };
  // The embedded font first, then what is installed.
  const std::string style_sheet =
      "<style>@font-face{font-family:\"DejaVu Sans Mono subset\";"
      "src:url(data:font/woff2;base64," +
      std::string(SvgFontWoff2Base64()) +
      ") format(\"woff2\")}text{font-family:\"DejaVu Sans Mono subset\",\"DejaVu Sans Mono\","
      "Menlo,Consolas,\"Liberation Mono\",monospace;font-size:14px;white-space:pre}</style>\n";
  EXPECT_EQ(Render("svg", Prepared({"test", entries}),
                   {{T::Keyword, "if"}, {T::Text, "\tx<1\n\n"}, {T::Comment, "# a\n# b"}}),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xml:space=\"preserve\" width=\"109\" "
            "height=\"88\" viewBox=\"0 0 109 88\">\n" +
                style_sheet +
                "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
                "<g>\n"
                "<text x=\"8\" y=\"22\"><tspan fill=\"#008000\" font-weight=\"bold\">if</tspan>"
                "      x&lt;1</text>\n"
                "<text x=\"8\" y=\"58\"><tspan fill=\"#408080\" font-style=\"italic\"># a</tspan>"
                "</text>\n"
                "<text x=\"8\" y=\"76\"><tspan fill=\"#408080\" font-style=\"italic\"># b</tspan>"
                "</text>\n"
                "</g>\n</svg>\n");
}

// The image is as large as the text measured on its second reading: a file
// that has grown since its tokens were read gets no more lines than that,
// and one that cannot be read again gets no image.
TEST(FormatterTest, SvgKeepsToItsMeasure) {
  const Style style = Named("bw");
  const auto svg = [&](const OpenText& text) {
    VectorTokens tokens({{T::Text, "a\nb\nc\n"}});
    return Capture([&](FdWriter& out) { return FindFormatter("svg")(out, style, tokens, text); });
  };
  const std::string grown = svg(testing::TextOf({{T::Text, "a\n"}}));
  EXPECT_NE(grown.find("height=\"34\""), std::string::npos);
  EXPECT_TRUE(grown.ends_with("<g>\n<text x=\"8\" y=\"22\">a</text>\n</g>\n</svg>\n"))
      << grown.substr(grown.size() - std::min<size_t>(grown.size(), 80));
  EXPECT_EQ(svg([]() -> Result<std::unique_ptr<TextSource>> {
              return Error{"open f: no such file or directory"};
            }),
            "error: open f: no such file or directory");
}

// A file that tries to write the clipboard, set the window title and clear
// the screen, with 7-bit introducers, UTF-8 encoded C1 ones and raw C1 bytes.
const std::string kHostile =
    "a\x1b]52;c;aGk=\x07"
    "b\x1b]0;owned\x1b\\"
    "c\x1b[2J"
    "d\xc2\x9b"
    "2J"
    "e\x9d"
    "0;t\x07"
    "f\x7f\r\x01\t\xc3\xa9\xff\n";

TEST(FormatterTest, ControlCharactersNeverReachTheTerminal) {
  const Style style = Named("pygments");
  const std::string safe = "a?]52;c;aGk=?b?]0;owned?\\c?[2Jd?2Je?0;t?f???\t\xc3\xa9\xff\n";
  for (const char* name : {"noop", "terminal8", "terminal16", "terminal256", "terminal16m"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Render(name, style, {{T::Text, kHostile}}), safe);
  }
  // Inside a coloured token only murvex's own sequences remain.
  EXPECT_EQ(Render("terminal8", style, {{T::Keyword, kHostile}}),
            "\x1b[1m\x1b[32m" + safe.substr(0, safe.size() - 1) + "\x1b[0m\n");
  EXPECT_EQ(Render("json", style, {{T::Text, kHostile}}),
            "[\n  {\"type\": \"Text\", \"value\": \"a\\u001b]52;c;aGk=\\u0007b\\u001b]0;owned"
            "\\u001b\\\\c\\u001b[2Jd\\u009b2Je\\ufffd0;t\\u0007f\\u007f\\r\\u0001\\t\xc3\xa9"
            "\\ufffd\\n\"}\n]\n");
  EXPECT_EQ(Render("tokens", style, {{T::Text, kHostile}}),
            "&Token{Text, \"a\\x1b]52;c;aGk=\\ab\\x1b]0;owned\\x1b\\\\c\\x1b[2Jd\\u009b2Je\\x9d0;t"
            "\\af\\x7f\\r\\x01\\t\xc3\xa9\\xff\\n\"}\n");
}

// Output whose reader has gone: every write fails with EPIPE.
class ClosedPipe {
 public:
  ClosedPipe() {
    old_ = signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    close(fds[0]);
    fd_ = fds[1];
  }
  ~ClosedPipe() {
    if (fd_ >= 0) close(fd_);
    signal(SIGPIPE, old_);
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  sighandler_t old_;
};

TEST(FormatterTest, StopsReadingTokensOnceOutputFails) {
  const Style style = Named("pygments");
  constexpr size_t kMany = 300'000;
  // Many lines, and one long line.
  for (const std::string_view name : FormatterNames()) {
    for (const char* text : {"keyword\n", "keyword "}) {
      SCOPED_TRACE(std::string(name) + " " + text);
      ClosedPipe pipe;
      RepeatedToken tokens(T::Keyword, text, kMany);
      Status status;
      {
        FdWriter out(pipe.fd());
        status = FindFormatter(name)(out, style, tokens, tokens.text());
      }
      // A buffer's worth: the first write that reaches the pipe fails. svg
      // too: it measures the text without its tokens, then writes as it goes.
      EXPECT_LT(tokens.taken(), 100'000u);
      if (name.starts_with("terminal")) {
        EXPECT_TRUE(status.ok()) << status.message();
      } else {
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.message(), "write: broken pipe");
      }
    }
  }
}

TEST(FormatterTest, ReadErrorEndsEveryFormatter) {
  const Style style = Named("pygments");
  for (const std::string_view name : FormatterNames()) {
    EXPECT_EQ(Render(name, style, {{T::Text, "a\n"}}, Error{"read f: input/output error"}),
              "error: read f: input/output error")
        << name;
  }
}

}  // namespace
}  // namespace murvex::syntax
