// The hand-written tokenisers (ERB, Delphi, Robot Framework, the literate
// lexers) over a text still being read: the same typed text in any window, and
// first lines after a bounded read where an end is far away or missing.
// That their tokens are Pygments' is checked on the samples of
// syntax/samples/ against Pygments itself.
#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "syntax/engine/stream_lexer.h"
#include "syntax/lexer.h"
#include "syntax/named_lexer.h"
#include "syntax/text_source.h"
#include "syntax/tokenise.h"

namespace murvex::syntax {
namespace {

struct Tok {
  TokenType type;
  std::string text;
  bool operator==(const Tok&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Tok& t) {
  return os << TokenTypeName(t.type) << " \"" << t.text << "\"";
}

std::vector<Tok> Lex(const Lexer& lexer, const std::string& text, size_t block) {
  auto stream = Tokenise(lexer, TextSource::FromString(text, block));
  EXPECT_TRUE(stream.ok()) << stream.message();
  std::vector<Tok> out;
  if (!stream.ok()) return out;
  Token t;
  // A run of text that streams (Other text, a comment, spaces) may come in
  // pieces as the window grows: the pieces of a type are joined.
  while (stream.value()->Next(t)) {
    if (!out.empty() && out.back().type == t.type) {
      out.back().text += t.text;
    } else {
      out.push_back({t.type, std::string(t.text)});
    }
  }
  EXPECT_TRUE(stream.value()->status().ok());
  return out;
}

TEST(HandWrittenLexersTest, StreamingGivesTheTokensOfAWholeRead) {
  const struct Case {
    std::string_view lexer;
    std::string text;
  } cases[] = {
      {"ERB",
       "<%# c %>\n<p><%= @a.b('%>') %></p>\n% x = 1\n%%\n<%% lit %%>\n<%- if y -%>\n"
       "caf\u00e9 %> <%\nz\n<%"},
      {"RHTML", "<ul>\n<% @items.each do |i| %>\n  <li><%= i %></li>\n<% end %>\n</ul>\n"},
      {"Delphi",
       "unit U;\n{ comment }\n(* other *)\nfunction T.F(a: Integer): string; virtual;\n"
       "label L;\nbegin\n  Result := 'it''s' + #13 + $1F; // done\n  10.5e3; 123e4; goto L;\n"
       "asm\n  MOV EAX, 1\n  @@x: JMP @@x\nend;\nL: end.\n{ unclosed"},
      {"Portugol",
       "algoritmo \"t\"\nfuncao f(x: inteiro): inteiro\ninicio\n  x <- x + 1 // c\n"
       "  escreva(\"a''b\", x <> 2, x >= 1)\nfimalgoritmo\n"},
      {"Literate Haskell", "Text\n> main = print 1\n>  -- code\nmore text\n> x = 'a'\n"},
      {"Literate Haskell",
       "  \n\\section{A}\n\\begin{code}\nmain = print 1\n  \\end{code}\n% c\n\\begin{code}\nx = 2\n"},
      {"RobotFramework",
       "*** Settings ***\nLibrary    Lib    a=${b}\nTest Template    T\n\n*** Test Cases ***\n"
       "Case    ${x}    @{y}[0]\n    [Setup]    Given k\n Pipe| Pipe | ${a${b}} |\x0c"
       "*** Keywords ***\nK\n    [Arguments]    ${p}\n    ${r}=    Call\u2028    ...    more"},
      {"Text output", "line one\n\n\u00e9 two"},
  };
  for (const Case& c : cases) {
    const Lexer& lexer = Named(c.lexer);
    const std::vector<Tok> whole = Lex(lexer, c.text, TextSource::kBlockSize);
    std::string joined;
    for (const Tok& t : whole) joined += t.text;
    EXPECT_EQ(joined, c.text) << c.lexer;
    for (size_t block : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}}) {
      const std::vector<Tok> got = Lex(lexer, c.text, block);
      // The first token that differs, for a readable failure.
      const auto differ = std::mismatch(got.begin(), got.end(), whole.begin(), whole.end());
      EXPECT_TRUE(differ.first == got.end() && differ.second == whole.end())
          << c.lexer << " in blocks of " << block << ": token " << (differ.first - got.begin())
          << " is " << (differ.first == got.end() ? Tok{} : *differ.first) << ", not "
          << (differ.second == whole.end() ? Tok{} : *differ.second);
    }
  }
}

// A code block, comment, string, row or stretch of LaTeX whose end is far
// away or missing is lexed as if its end were not there (or in pieces):
// the first lines still come after a bounded read, and nothing is lost.
TEST(HandWrittenLexersTest, FirstLinesComeAfterABoundedRead) {
  constexpr size_t kSize = 12 * 1024 * 1024;
  constexpr size_t kMostRead = 2 * kMaxLookAhead + 2 * TextSource::kBlockSize;
  auto repeated = [](std::string text, const std::string& unit) {
    while (text.size() < kSize) text += unit;
    return text;
  };
  const struct Case {
    std::string_view lexer;
    std::string text;
  } cases[] = {
      {"ERB", repeated("", "<p><%= link_to x %></p>\n% y = 2\n<%# c %>\n")},
      // Code, a comment and a line tag that never end.
      {"ERB", repeated("<% ", "x = 1\n")},
      {"ERB", repeated("<%# ", "text\n")},
      {"RHTML", repeated("<%= ", "x + ")},
      {"ERB", repeated("% ", "x ")},
      {"Delphi", repeated("", "begin\n  x := 'a' + F(1); { c }\nend;\n")},
      {"Delphi", repeated("{ ", "never closed\n")},
      {"Delphi", repeated("x := '", "never closed\n")},
      {"Delphi", repeated("// ", "one long line ")},
      {"Delphi", repeated("function F", "\n")},
      {"Literate Haskell", repeated("", "> main = print 1\ntext\n")},
      {"Literate Haskell", repeated("\\begin{code}\n", "main = print 1\n")},
      {"Literate Haskell", repeated("% LaTeX\n", "no code \\emph{here}\n")},
      {"Literate Haskell", repeated("", "\n")},
      {"RobotFramework", repeated("*** Test Cases ***\n", "Case    ${x}    Log    a\n")},
      {"RobotFramework", repeated("", "a    ${b}    ")},
      {"Text output", repeated("", "output line\n")},
  };
  for (const Case& c : cases) {
    auto owned = TextSource::FromString(c.text);
    const TextSource* source = owned.get();
    auto stream = Tokenise(Named(c.lexer), std::move(owned));
    ASSERT_TRUE(stream.ok()) << stream.message();
    std::string head;
    size_t lines = 0;
    Token t;
    while (head.size() < 4096 && lines < 40 && stream.value()->Next(t)) {
      head += t.text;
      lines += std::count(t.text.begin(), t.text.end(), '\n');
    }
    EXPECT_EQ(head, c.text.substr(0, head.size())) << c.lexer << ": " << c.text.substr(0, 20);
    EXPECT_GE(head.size(), std::min<size_t>(40, c.text.size())) << c.lexer;
    EXPECT_LE(source->HandedOut(), kMostRead) << c.lexer << ": " << c.text.substr(0, 20);
  }
}

}  // namespace
}  // namespace murvex::syntax
