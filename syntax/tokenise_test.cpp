#include "syntax/tokenise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "syntax/engine/lexer_def.h"
#include "syntax/engine/machine.h"
#include "syntax/engine/runtime.h"
#include "syntax/lexers/any_lexer.h"
#include "syntax/named_lexer.h"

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

std::vector<Tok> Lex(const Lexer& lexer, const std::string& text,
                     size_t block = TextSource::kBlockSize) {
  auto stream = Tokenise(lexer, TextSource::FromString(text, block));
  EXPECT_TRUE(stream.ok()) << stream.message();
  std::vector<Tok> out;
  if (!stream.ok()) return out;
  Token t;
  while (stream.value()->Next(t)) out.push_back({t.type, std::string(t.text)});
  EXPECT_TRUE(stream.value()->status().ok());
  return out;
}

std::string Joined(const std::vector<Tok>& toks) {
  std::string s;
  for (const Tok& t : toks) s += t.text;
  return s;
}

TEST(TokeniseTest, FallbackGivesTheTextUnchangedAsText) {
  const std::vector<Tok> want = {{TokenType::Text, "line one"},
                                 {TokenType::Text, "\n"},
                                 {TokenType::Text, "\n"},
                                 {TokenType::Text, "two \u00e9 three"}};
  EXPECT_EQ(Lex(FallbackLexer(), "line one\r\n\rtwo \u00e9 three"), want);
}

TEST(TokeniseTest, TokensOfRealLexers) {
  struct Case {
    std::string_view lexer;
    std::string text;
    std::vector<Tok> want;  // the first tokens
  } cases[] = {
      {"Python",
       "def f():\n",
       {{TokenType::Keyword, "def"}, {TokenType::Text, " "}, {TokenType::NameFunction, "f"}}},
      // A rule that begins with ^ matches only at a line start...
      {"Python",
       "x = \"\"\"a\"\"\"\n  \"\"\"d\"\"\"\n",
       {{TokenType::Name, "x"},
        {TokenType::Text, " "},
        {TokenType::Operator, "="},
        {TokenType::Text, " "},
        {TokenType::LiteralStringDouble, "\"\"\""},
        {TokenType::LiteralStringDouble, "a"},
        {TokenType::LiteralStringDouble, "\"\"\""},
        {TokenType::TextWhitespace, "\n"},
        {TokenType::TextWhitespace, "  "},
        {TokenType::LiteralStringDoc, "\"\"\"d\"\"\""}}},
      // ...while one that begins with .* matches anywhere: INI's value
      // state continues a line in its middle.
      {"INI",
       "k = abc \\\n   more\n",
       {{TokenType::NameAttribute, "k"},
        {TokenType::TextWhitespace, " "},
        {TokenType::Operator, "="},
        {TokenType::TextWhitespace, " "},
        {TokenType::LiteralString, "abc "},
        {TokenType::Text, "\\"},
        {TokenType::TextWhitespace, "\n   "},
        {TokenType::LiteralString, "more"}}},
      // Docstrings: the indentation (here across a line of blanks), at most
      // two prefix letters, and the text up to the first closing quotes,
      // line feeds and characters beyond ASCII included...
      {"Python",
       "x\n  \n  rb'''a\n\u00e9'''\n  bru\"\"\"x\"\"\"\n",
       {{TokenType::Name, "x"},
        {TokenType::TextWhitespace, "\n"},
        {TokenType::TextWhitespace, "  \n  "},
        {TokenType::LiteralStringAffix, "rb"},
        {TokenType::LiteralStringDoc, "'''a\n\u00e9'''"},
        {TokenType::TextWhitespace, "\n"},
        {TokenType::Text, "  "},
        {TokenType::Name, "bru"},
        {TokenType::LiteralStringDouble, "\"\"\""}}},
      // ...indentation beyond ASCII, and none without its closing quotes.
      {"Python",
       "\u00a0\"\"\"d\"\"\"\n\"\"\"abc",
       {{TokenType::TextWhitespace, "\u00a0"},
        {TokenType::LiteralStringDoc, "\"\"\"d\"\"\""},
        {TokenType::TextWhitespace, "\n"},
        {TokenType::LiteralStringDouble, "\"\"\""},
        {TokenType::LiteralStringDouble, "abc"}}},
      {"JavaScript",
       "/* a\n \u00e9 */x",
       {{TokenType::CommentMultiline, "/* a\n \u00e9 */"}, {TokenType::NameOther, "x"}}},
      // Strings of a few literals with their groups, in either letter case
      // for a caseless rule, where a letter also matches the Kelvin sign.
      {"Python",
       "y = Rb\"\"\"x\"\"\"\n",
       {{TokenType::Name, "y"},
        {TokenType::Text, " "},
        {TokenType::Operator, "="},
        {TokenType::Text, " "},
        {TokenType::LiteralStringAffix, "Rb"},
        {TokenType::LiteralStringDouble, "\"\"\""},
        {TokenType::LiteralStringDouble, "x"},
        {TokenType::LiteralStringDouble, "\"\"\""}}},
      {"Ada",
       "PAC\u212aAGE x",
       {{TokenType::KeywordDeclaration, "PAC\u212aAGE"},
        {TokenType::Text, " "},
        {TokenType::NameClass, "x"}}},
      // Rules that begin with \d or \s match beyond ASCII too.
      {"Python",
       "x = \u0663\n\u00a0y\n",
       {{TokenType::Name, "x"},
        {TokenType::Text, " "},
        {TokenType::Operator, "="},
        {TokenType::Text, " "},
        {TokenType::LiteralNumberInteger, "\u0663"},
        {TokenType::TextWhitespace, "\n"},
        {TokenType::Text, "\u00a0"},
        {TokenType::Name, "y"}}},
      // Word lists: the first word of the pattern's order that ends at a
      // boundary, none after a dot or inside a longer name (a character
      // beyond ASCII may continue it), a boundary at the text's end, and
      // caseless words.
      {"Python",
       "yield from x.abs abs_x abs\u00e9\nyield \u00e9\nabs",
       {{TokenType::Keyword, "yield from"},
        {TokenType::Text, " "},
        {TokenType::Name, "x"},
        {TokenType::Operator, "."},
        {TokenType::Name, "abs"},
        {TokenType::Text, " "},
        {TokenType::Name, "abs_x"},
        {TokenType::Text, " "},
        {TokenType::Name, "abs\u00e9"},
        {TokenType::TextWhitespace, "\n"},
        {TokenType::Keyword, "yield"},
        {TokenType::Text, " "},
        {TokenType::Name, "\u00e9"},
        {TokenType::TextWhitespace, "\n"},
        {TokenType::NameBuiltin, "abs"}}},
      {"SQL",
       "SeLeCt x",
       {{TokenType::Keyword, "SeLeCt"}, {TokenType::TextWhitespace, " "}, {TokenType::Name, "x"}}},
      // C's names retyped from its word sets.
      {"C",
       "size_t n;",
       {{TokenType::KeywordType, "size_t"},
        {TokenType::TextWhitespace, " "},
        {TokenType::Name, "n"}}},
      // Lua: a library function is a builtin; other dotted names split.
      {"Lua",
       "string.format a.b",
       {{TokenType::NameBuiltin, "string.format"},
        {TokenType::Text, " "},
        {TokenType::Name, "a"},
        {TokenType::Punctuation, "."},
        {TokenType::Name, "b"}}},
      {"PHP",
       "<?php strlen($x);",
       {{TokenType::CommentPreproc, "<?php"},
        {TokenType::Text, " "},
        {TokenType::NameBuiltin, "strlen"}}},
      {"JSON",
       "{\"a\": 1}",
       {{TokenType::Punctuation, "{"},
        {TokenType::NameTag, "\"a\""},
        {TokenType::Punctuation, ":"},
        {TokenType::TextWhitespace, " "},
        {TokenType::LiteralNumberInteger, "1"}}},
      {"Ruby",
       "x = <<EOS\nbody\nEOS\n",
       {{TokenType::Name, "x"},
        {TokenType::TextWhitespace, " "},
        {TokenType::Operator, "="},
        {TokenType::TextWhitespace, " "},
        {TokenType::Operator, "<<"},
        {TokenType::LiteralStringDelimiter, "EOS"},
        {TokenType::TextWhitespace, "\n"},
        {TokenType::LiteralStringHeredoc, "body\n"},
        {TokenType::LiteralStringDelimiter, "EOS\n"}}},
      {"Makefile",
       "# c\nall:\n\techo hi\n",
       {{TokenType::Comment, "# c\n"}, {TokenType::NameFunction, "all"}}},
      {"Markdown",
       "```python\nimport x\n```\n",
       {{TokenType::LiteralStringBacktick, "```"},
        {TokenType::LiteralStringBacktick, "python"},
        {TokenType::Text, "\n"},
        {TokenType::KeywordNamespace, "import"}}},
  };
  for (const Case& c : cases) {
    std::vector<Tok> got = Lex(Named(c.lexer), c.text);
    EXPECT_EQ(Joined(got), c.text) << c.lexer;
    if (got.size() > c.want.size()) got.resize(c.want.size());
    EXPECT_EQ(got, c.want) << c.lexer;
  }
}

// The tokens of a whole-text lex, the reference for streaming.
std::vector<Tok> LexWhole(const Lexer& lexer, const std::string& text) {
  std::vector<Span> spans;
  const Status lexed =
      AnyLexer().LexText(lexer.def, nullptr, 0, text.data(), text.size(), spans, 0, 0);
  EXPECT_TRUE(lexed.ok()) << (lexed.ok() ? "" : lexed.message());
  std::vector<Tok> out;
  for (const Span& s : spans) out.push_back({s.type, text.substr(s.start, s.len)});
  return out;
}

TEST(TokeniseTest, StreamingGivesTheTokensOfAWholeRead) {
  const std::string python =
      "#!/usr/bin/env python3\n"
      "'''Doc\nstring'''\n"
      "  \n  rb\"\"\"a\n\u00e9\"\"\"\n"
      "import os\n"
      "class Café(object):\n"
      "    def method(self, x=1.5e3, *a, **k):\n"
      "        return f\"{x!r:>10} and {os.sep}\" + r'\\d+' # comment\n"
      "\n"
      "@decorator\n"
      "async def g(): await h(0x1F, 0o17, 10_000)\n";
  const std::string c =
      "#include <stdio.h>\n/* block\n comment */\nint main(void) {\n"
      "  const char* s = \"a\\n\";\n  return 0; // done\n}\n";
  const std::string yaml = "---\nkey: value\nlist:\n  - a\n  - |\n    block\n    text\n";
  const std::string html =
      "<!doctype html>\n<p class=\"x\">a&amp;b</p>\n"
      "<script>var x = 1;</script>\n<style>p { color: red }</style>\n";
  const std::string json =
      "{\"a\": [1, -2.5e3, true, null, \"\\u00e9\\\"\"], // c\n \"b\" /* k */ : {\"c\": \"d\"}}\n"
      "\"unterminated";
  const std::string ruby =
      "x = <<~ONE + <<-'TWO' + f(<<THREE)\n  one \u00e9\n  ONE\n two\n   TWO\nthree\nTHREE\n"
      "puts :done # c\ny = <<NONE\nno end\n";
  const std::string make =
      "# comment\nCC = gcc\nifdef X \\\n  Y\nall: a.o \\\n\tb.o\n\t$(CC) -o $@ $^\nendif\n";
  const std::string session =
      "$ ls -l \\\n> -a\ntotal 0\n(venv) $ echo \"a\nb\"\nb\n$ cat <<EOF\n> x\n> EOF\nx\n# id\n";
  const std::string django =
      "<p>{{ x|upper }}</p>{% if y %}<script>var a = '{{ z }}';</script>{% endif %}\n"
      "{# c #}<style>p { color: red }</style>\n";
  // Console sessions: code of consecutive prompts lexed as one, tracebacks
  // alone; psql's commands to their ';'.
  const std::string pycon =
      ">>> def f(x):\n...     return '''a\n... b'''\n...\n>>> f(1)\n'a\\nb'\n"
      ">>> 1 / 0\nTraceback (most recent call last):\n  File \"<stdin>\", line 1, in <module>\n"
      "  ...\nZeroDivisionError: division by zero\nKeyboardInterrupt\n"
      // A traceback that a prompt cuts short stays in its place.
      "Traceback (most recent call last):\n  File \"<stdin>\", line 2\n>>> y\n";
  const std::string psql =
      "$ psql db\ndb=> SELECT 'a;\ndb'> b' AS x; -- c\n x\n---\nERROR:  no\nLINE 1: x\n"
      "db=> \\dt\ndb=> CREATE FUNCTION f() RETURNS int AS $$\ndb$> SELECT 1\n"
      "db$> $$ LANGUAGE sql;\nCREATE FUNCTION\n";
  // Dollar-quoted bodies whose language is named after them, before them
  // or not at all.
  const std::string postgres =
      "CREATE FUNCTION f() RETURNS int AS $b$ SELECT 1; $b$\n  LANGUAGE sql;\n"
      "CREATE FUNCTION g() RETURNS void LANGUAGE plpgsql AS $$ BEGIN x := 1; END $$;\n"
      "DO $$ BEGIN PERFORM 1; END $$; SELECT $t$plain$t$;\n";
  // Tokens held for what follows them (Inform 6's `in`), and state that
  // our code of a lexer carries from token to token.
  const std::string inform6 =
      "[ R x n;\n  objectloop (x in player) n++;\n  objectloop (x in ! c\n  player && x) n--;\n"
      "  if (x in Hall) n = 0;\n];\n";
  const std::string tads3 = "#if 0\nx: Room 'a';\n#if 1\n#endif\n#else\ny: Room 'b';\n#endif\n";
  const std::string snowball =
      "stringescapes {}\nstringdef a\" hex 'E4'\ndefine v 'a{a\"}{'}b'\n";
  const std::string moonscript = "x = a.b c.d\nt\\push 1 if y.z\n";
  const std::string http =
      "POST /orders HTTP/1.1\nHost: a.example\nContent-Type: application/json; charset=utf-8\n"
      "X-Folded: one\n two\n\n{\"id\": 42, \"tags\": [\"a\", null]}\n";
  const std::string mail =
      "From: Ana <ana@example.org>\nSubject: =?UTF-8?Q?hi?=\nX-Mailer: mutt\n"
      "Content-Type: multipart/mixed; boundary=\"b1\"\n\npreamble\n--b1\n"
      "Content-Type: text/html\n\n<p>a<!-- c --></p>\n--b1\nContent-Type: image/png\n"
      "Content-Transfer-Encoding: base64\n\niVBORw0K\n--b1--\nepilogue\n";
  const std::string notmuch =
      "\fmessage{ id:a@b depth:0 match:1 excluded:0 filename:/m/cur/1\n\fheader{\n"
      "Ana <a@b> (today) (inbox)\nSubject: s\n\fheader}\n\fbody{\n"
      "\fpart{ ID: 1, Content-type: multipart/mixed\n\fpart{ ID: 2, Content-type: text/plain\n"
      "Hi,\nsee below.\n\fpart}\n\fattachment{ ID: 3, Filename: a.sh, Content-type: text/x-sh\n"
      "#!/bin/sh\necho \"$1\" # hi\n\fattachment}\n\fattachment{ ID: 4, Content-type: text/x-diff\n"
      "--- a/x\n+++ b/x\n@@ -1 +1 @@\n-a\n+b\n\fattachment}\n\fpart}\n\fbody}\n\fmessage}\n";
  const std::string fortran =
      "C     COMMENT\n      PROGRAM P\n     &  X = 1\n   10 CONTINUE\n      END\n";
  // Long enough that consumed text is forgotten on the way.
  auto repeated = [](const std::string& unit) {
    std::string s;
    while (s.size() < 700 * 1024) s += unit;
    return s;
  };
  struct Case {
    std::string_view lexer;
    std::string text;
  } cases[] = {
      {"Python", python},
      {"C", c},
      {"YAML", yaml},
      {"HTML", html},
      {"JSON", json},
      {"Ruby", ruby},
      {"Makefile", make},
      {"Bash Session", session},
      {"HTML+Django/Jinja", django},
      {"HTML+Django/Jinja", repeated(django)},
      {"Makefile", repeated(make)},
      {"Bash Session", repeated(session)},
      {"JSON", repeated(json.substr(0, json.find('\n') + 1))},
      {"Python", repeated(python)},
      {"Python console session", pycon},
      {"PostgreSQL console (psql)", psql},
      {"PostgreSQL SQL dialect", postgres},
      {"Python console session", repeated(pycon)},
      {"PostgreSQL console (psql)", repeated(psql)},
      {"PostgreSQL SQL dialect", repeated(postgres)},
      {"Inform 6", inform6},
      {"Inform 6", repeated(inform6)},
      // Held over text that is forgotten meanwhile.
      {"Inform 6", "[ R x;\n  objectloop (x in" + repeated(" ! a comment line\n") + " player) x++;\n];\n"},
      {"TADS 3", tads3},
      {"Snowball", snowball},
      {"MoonScript", moonscript},
      {"HTTP", http},
      {"E-mail", mail},
      {"MIME", mail},
      {"FortranFixed", fortran},
      {"FortranFixed", repeated(fortran)},
      {"HTTP", http + repeated("{\"k\": [1, 2.5, \"v\"]}\n")},
      {"E-mail", mail.substr(0, mail.find("--b1--")) + repeated("<b>x</b>\n")},
      // Plain text handed on: a token a line, however the text is read.
      {"MIME", "Content-Type: multipart/mixed; boundary=x\n\none\ntwo\n--y\nthree\n"},
      {"HTTP", "HTTP/1.1 200 OK\nContent-Type: x/unknown\n\none\ntwo\n"},
      // A statement at the very start, and a byte that is not UTF-8 further on.
      {"Typographic Number Theory",
       "[ c ]\n1 Aa:(a+0)=a axiom 2\n2 (S0+0)=S0 symmetry (1)\n3 b=\xd9 premise\n"},
      {"MIME", "Content-Type: multipart/mixed; boundary=x\n\n" + repeated("a") + "\n--x\n\nb\n"},
      // Part bodies lexed by the lexer guessed from each (a diff, a shell
      // script, prose), and a part that is still open at the end.
      {"Notmuch", notmuch},
      {"Notmuch", notmuch.substr(0, notmuch.find("\fpart}"))},
  };
  for (const Case& cs : cases) {
    const Lexer& lexer = Named(cs.lexer);
    const std::vector<Tok> whole = LexWhole(lexer, cs.text);
    EXPECT_EQ(Joined(whole), cs.text);
    for (size_t block : {size_t{1}, size_t{3}, size_t{64}, TextSource::kBlockSize}) {
      if (cs.text.size() > 100000 && block < 64) continue;  // slow, and 64 shows the same
      EXPECT_EQ(Lex(lexer, cs.text, block), whole) << cs.lexer << " in blocks of " << block;
    }
  }
}

// Every lexer gives its first lines after reading a bounded part of a long
// text, also where a region waits for an end that is far away or missing:
// such a region is lexed as if its end were not there, and nothing of it is
// lost.
TEST(TokeniseTest, FirstLinesComeAfterABoundedRead) {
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
      {"JSON", repeated("[", "{\"key\": [1, 2.5, true, null, \"v\"], \"o\": {\"a\": \"b\"}},\n")},
      // Strings that wait for a colon that never comes.
      {"JSON", repeated("", "\"a\" \"b\"\n")},
      {"Ruby", repeated("", "def f(x)\n  x + <<~EOS\n    body\n  EOS\nend\n")},
      {"Ruby", repeated("x = <<EOS\n", "no end\n")},
      {"Makefile", repeated("", "all: foo\n\tcc -o $@ $^\n# comment\nifdef X\nendif\n")},
      {"Bash Session", repeated("", "$ ls -l \\\n> -a\nfoo bar\n")},
      // One command for ever.
      {"Bash Session", repeated("$ echo \\\n", "a \\\n")},
      {"HTML+Django/Jinja", repeated("", "<p>{{ x }}</p>{% if y %}<b>z</b>{% endif %}\n")},
      {"HTML+Django/Jinja", repeated("<script>\n", "var {{ x }} = 1;\n")},
      {"HTML", repeated("",
                        "<p>a</p>\n<script>\nvar x = 1;\n</script>\n"
                        "<style>\np { top: 0 }\n</style>\n")},
      {"Python console session", repeated("", ">>> x = 1\n... y\n1\n")},
      // One traceback for ever; one psql command for ever.
      {"Python console session", repeated("Traceback (most recent call last):\n", "  x\n")},
      {"PostgreSQL console (psql)", repeated("db=> SELECT\n", "db-> 1\n")},
      // A dollar-quoted string without end.
      {"PostgreSQL SQL dialect", repeated("SELECT $$\n", "SELECT 1;\n")},
      // Bodies handed to the lexer of their content type as they stream.
      {"HTTP", repeated("HTTP/1.1 200 OK\nContent-Type: application/json\n\n[",
                        "{\"a\": [1, 2, \"b\"]},\n")},
      {"E-mail", repeated("From: a@b.example\nSubject: s\n\n", "a line of the body\n")},
      // A part that never ends, and parts that do.
      {"MIME", repeated("Content-Type: multipart/mixed; boundary=b\n\n--b\n\n", "text\n")},
      {"MIME", repeated("Content-Type: multipart/mixed; boundary=b\n\n",
                        "--b\nContent-Type: text/plain\n\npart\n")},
      // A Notmuch part that never ends: its body in pieces of whole lines.
      {"Notmuch", repeated("\fmessage{ id:a depth:0 match:1 excluded:0 filename:/m\n\fheader{\n"
                           "Subject: s\n\fheader}\n\fbody{\n\fpart{ ID: 1, Content-type: text/plain\n",
                           "a line of the body\n")},
  };
  for (const Case& c : cases) {
    auto owned = TextSource::FromString(c.text);
    const TextSource* source = owned.get();
    auto stream = Tokenise(Named(c.lexer), std::move(owned));
    ASSERT_TRUE(stream.ok()) << stream.message();
    std::string head;
    Token t;
    while (std::count(head.begin(), head.end(), '\n') < 40 && stream.value()->Next(t)) {
      head += t.text;
    }
    EXPECT_EQ(head, c.text.substr(0, head.size())) << c.lexer;
    EXPECT_GE(std::count(head.begin(), head.end(), '\n'), 40) << c.lexer;
    EXPECT_LE(source->HandedOut(), kMostRead) << c.lexer << ": " << c.text.substr(0, 40);
  }
}

TEST(TokeniseTest, InvalidUtf8IsKeptByteForByte) {
  const std::string texts[] = {
      "x = '\xff'\n\xc3\n",
      "\xe2\x82",  // a sequence cut at the end
      "a\xed\xa0\x80"
      "b",  // a surrogate
      "\xf4\x90\x80\x80",
      std::string("nul\0byte", 8),
  };
  for (const std::string& t : texts) {
    for (std::string_view name : {"Python", "C", "JSON", "YAML", "Ruby"}) {
      for (size_t block : {size_t{1}, TextSource::kBlockSize}) {
        EXPECT_EQ(Joined(Lex(Named(name), t, block)), t) << name;
      }
    }
  }
}

// A lexer of hand-written tables for the engine's own rules.
struct TinyLexer {
  std::string strings;
  std::vector<StateDef> states;
  std::vector<RuleDef> rules;
  std::vector<ActionDef> actions;
  std::vector<int16_t> ops;
  LexerDef def{};

  // rules: state index -> list of (pattern, token, ops).
  struct Rule {
    size_t state;
    std::string pattern;
    TokenType token;
    std::vector<int16_t> ops;
  };
  TinyLexer(std::vector<std::string> state_names, std::vector<Rule> rule_list) {
    for (const std::string& n : state_names) {
      states.push_back(
          {static_cast<uint32_t>(strings.size()), static_cast<uint16_t>(n.size()), 0, 0});
      strings += n;
    }
    for (size_t s = 0; s < states.size(); ++s) {
      states[s].rules_first = static_cast<uint32_t>(rules.size());
      for (const Rule& r : rule_list) {
        if (r.state != s) continue;
        actions.push_back({ActionKind::kToken, static_cast<int32_t>(r.token), 0, 0, 0});
        rules.push_back({static_cast<uint32_t>(strings.size()),
                         static_cast<uint32_t>(r.pattern.size()), kRuleMultiline,
                         static_cast<uint16_t>(actions.size() - 1),
                         static_cast<uint16_t>(ops.size()), static_cast<uint16_t>(r.ops.size())});
        strings += r.pattern;
        ops.insert(ops.end(), r.ops.begin(), r.ops.end());
        ++states[s].rules_count;
      }
    }
    def.strings = strings.c_str();
    def.name = "tiny";
    def.filenames = def.alias_filenames = def.aliases = "";
    def.states = states.data();
    def.states_count = static_cast<uint16_t>(states.size());
    def.rules = rules.data();
    def.actions = actions.data();
    def.ops = ops.data();
    def.root_lexer = def.language_lexer = def.index = -1;
  }
  ~TinyLexer() { LexerRuntime::Forget(&def); }
  Lexer lexer() const { return Lexer{&def}; }
};

TEST(TokeniseTest, NoMatchGivesAnErrorCharacterOrAtALineFeedAResetToRoot) {
  TinyLexer tiny({"root", "inner"},
                 {{0, "a", TokenType::Keyword, {1}}, {1, "b", TokenType::Name, {}}});
  const std::vector<Tok> want = {
      {TokenType::Keyword, "a"},         {TokenType::Name, "b"},
      {TokenType::Error, "\xc3\xa9"},     // one character, not one byte
      {TokenType::TextWhitespace, "\n"},  // back in root: "b" no longer matches
      {TokenType::Error, "b"},           {TokenType::Keyword, "a"},
  };
  EXPECT_EQ(Lex(tiny.lexer(), "ab\xc3\xa9\nba"), want);
}

TEST(TokeniseTest, EmptyMatchesAndStateCyclesEnd) {
  // An empty match without a state change, and two states that hand the
  // position to each other without consuming anything, both at every
  // position: each input ends as Error characters instead of a hang.
  TinyLexer empty({"root"}, {{0, "", TokenType::Keyword, {}}});
  TinyLexer cycle({"root", "other"},
                  {{0, "(?=x)", TokenType::Keyword, {1}}, {1, "", TokenType::Name, {-1}}});
  TinyLexer push({"root"}, {{0, "", TokenType::Keyword, {kOpPushTop}}});
  for (const TinyLexer* t : {&empty, &cycle, &push}) {
    const std::vector<Tok> got = Lex(t->lexer(), "xy\n");
    EXPECT_EQ(Joined(got), "xy\n");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], (Tok{TokenType::Error, "x"}));
  }
}

TEST(TokeniseTest, AStackThatOnlyGrowsKeepsItsTopStates) {
  // Fixed-form Fortran pushes three states on every line and never pops
  // them, as Pygments' own stack allows: past the engine's cap on the stack
  // its oldest states are dropped, not the new ones.
  TinyLexer pusher({"root", "label", "code"},
                   {{0, "L", TokenType::NameLabel, {1}},
                    {1, "C", TokenType::Keyword, {2}},
                    {2, "\n", TokenType::Text, {0}}});
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "LC\n";
  const std::vector<Tok> got = Lex(pusher.lexer(), text);
  ASSERT_EQ(got.size(), 3u * 3000);
  for (size_t i = 0; i < got.size(); i += 3) {
    ASSERT_EQ(got[i], (Tok{TokenType::NameLabel, "L"})) << "line " << i / 3;
    ASSERT_EQ(got[i + 1], (Tok{TokenType::Keyword, "C"})) << "line " << i / 3;
  }
}

TEST(TokeniseTest, ARuleThatRunsAwayCountsAsNoMatch) {
  // Catastrophic backtracking: the match limit stops each attempt.
  TinyLexer tiny({"root"}, {{0, "(a+)+$", TokenType::Keyword, {}}, {0, "a", TokenType::Name, {}}});
  const std::string text = std::string(40, 'a') + "b";
  const std::vector<Tok> got = Lex(tiny.lexer(), text);
  EXPECT_EQ(Joined(got), text);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], (Tok{TokenType::Name, "a"}));
}

TEST(TokeniseTest, AMatchThatOutgrowsTheFirstTryIsStillFound) {
  // A lazy repeat keeps a backtracking point for every character: far more
  // than the interpreter's first block of frames holds.
  TinyLexer tiny({"root"}, {{0, "\"(?:.|\n)*?\"", TokenType::LiteralString, {}},
                            {0, ".", TokenType::Text, {}}});
  std::string text = "\"";
  for (int i = 0; i < 2000; ++i) text += "some text\n";
  text += "\"";
  const std::vector<Tok> want = {{TokenType::LiteralString, text}};
  EXPECT_EQ(Lex(tiny.lexer(), text), want);
}

size_t JitSize(const TinyLexer& tiny, size_t rule) {
  const std::vector<pcre2_code*>* codes = LexerRuntime::For(&tiny.def).State(0).value();
  size_t size = 0;
  pcre2_pattern_info((*codes)[rule], PCRE2_INFO_JITSIZE, &size);
  return size;
}

TEST(TokeniseTest, HotRulesAreJitCompiledAndMatchAsBefore) {
  // The first two rules are tried at every "a" and become compiled code
  // part way through; the tokens after that are those before it. The line
  // feed's rule, tried once, stays interpreted.
  TinyLexer tiny({"root"}, {{0, "b+", TokenType::Name, {}},
                            {0, "(a)(?=a|b)|a\\z", TokenType::Keyword, {}},
                            {0, "\n", TokenType::Text, {}}});
  const size_t n = 3 * LexerRuntime::kHotTries;
  const std::string text = std::string(n, 'a') + "bb\n";
  std::vector<Tok> want(n, Tok{TokenType::Keyword, "a"});
  want.push_back({TokenType::Name, "bb"});
  want.push_back({TokenType::Text, "\n"});
  EXPECT_EQ(Lex(tiny.lexer(), text), want);
  EXPECT_EQ(JitSize(tiny, 2), 0u);
  uint32_t jit = 0;
  pcre2_config(PCRE2_CONFIG_JIT, &jit);
  if (jit) {
    EXPECT_GT(JitSize(tiny, 0), 0u);
    EXPECT_GT(JitSize(tiny, 1), 0u);
  }
  // In blocks of one byte, a match of compiled code that reaches the end
  // of what was read asks for more text, as an interpreted one does.
  EXPECT_EQ(Lex(tiny.lexer(), text, 1), want);

  // A rule that runs away once it is compiled code still counts as no
  // match: cheap tries make it hot, then catastrophic backtracking. Each
  // limit reached costs so much of the budget that after a few the rest is
  // plain text.
  TinyLexer runaway({"root"}, {{0, "(a+)+$", TokenType::Keyword, {}},
                               {0, "a", TokenType::Name, {}},
                               {0, "b", TokenType::Text, {}}});
  std::string hot;
  while (hot.size() < 2 * LexerRuntime::kHotTries) hot += "ab";
  const std::string slow = hot + std::string(40, 'a') + "b";
  const std::vector<Tok> got = Lex(runaway.lexer(), slow);
  EXPECT_EQ(Joined(got), slow);
  ASSERT_GT(got.size(), hot.size());
  EXPECT_EQ(got[hot.size()], (Tok{TokenType::Name, "a"}));
  EXPECT_EQ(got.back().type, TokenType::Text);
  EXPECT_LT(got.size(), slow.size());
  if (jit) {
    EXPECT_GT(JitSize(runaway, 0), 0u);
  }
}

TEST(TokeniseTest, ALexerThatCannotBePreparedIsAnError) {
  TinyLexer tiny({"root"}, {{0, "(unclosed", TokenType::Keyword, {}}});
  auto stream = Tokenise(tiny.lexer(), TextSource::FromString("x"));
  ASSERT_FALSE(stream.ok());
  EXPECT_EQ(stream.message().rfind("the lexer cannot be prepared: tiny state root rule 1: ", 0), 0u)
      << stream.message();
}

// A state that cannot be prepared, met after the first tokens (pushed by a
// rule, or the state of a region handed to a nested lexer through using()),
// ends the stream with its error after the tokens before it.
TEST(TokeniseTest, AStateThatCannotBePreparedLaterEndsTheStreamWithItsError) {
  TinyLexer pushed({"root", "broken"},
                   {{0, "a", TokenType::Keyword, {1}}, {1, "(unclosed", TokenType::Name, {}}});
  TinyLexer nested({"root", "broken"}, {{0, "a", TokenType::Keyword, {}},
                                        {0, "b+", TokenType::Keyword, {}},
                                        {1, "(unclosed", TokenType::Name, {}}});
  // Rule 2 of root hands its match to the same lexer, from state "broken".
  nested.actions[1] = {ActionKind::kUsing, 0, -1, static_cast<uint16_t>(nested.ops.size()), 1};
  nested.ops.push_back(1);
  nested.def.ops = nested.ops.data();
  for (TinyLexer* tiny : {&pushed, &nested}) {
    auto stream = Tokenise(tiny->lexer(), TextSource::FromString("abb"));
    ASSERT_TRUE(stream.ok()) << stream.message();
    Token t;
    ASSERT_TRUE(stream.value()->Next(t));
    EXPECT_EQ(t.type, TokenType::Keyword);
    EXPECT_EQ(t.text, "a");
    while (stream.value()->Next(t)) {
    }
    const Status status = stream.value()->status();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message().rfind("the lexer cannot be prepared: tiny state broken rule 1: ", 0),
              0u)
        << status.message();
  }
}

TEST(LexerTablesTest, EveryRuleOfEveryStateOfEveryLexerPrepares) {
  for (const Lexer& lexer : ShippedLexers()) {
    LexerRuntime& rt = LexerRuntime::For(lexer.def);
    for (size_t s = 0; s < LexerStateCount(lexer); ++s) {
      Result<const std::vector<pcre2_code*>*> state = rt.State(s);
      ASSERT_TRUE(state.ok()) << state.message();
      for (pcre2_code* re : *state.value()) {
        uint32_t lookbehind = 0;
        pcre2_pattern_info(re, PCRE2_INFO_MAXLOOKBEHIND, &lookbehind);
        // The stream keeps only this much text before its position.
        EXPECT_LE(lookbehind, kMaxLookBehind)
            << LexerName(lexer) << " state " << LexerStateName(lexer, s);
      }
    }
  }
}

// Sass pushes four states on every line, as Pygments does: past the stack's
// cap the newest states still decide, so a selector at the end of a long
// file is still a selector.
TEST(TokeniseTest, ADeepStackKeepsItsNewestStates) {
  std::string text = ".card\n";
  for (int i = 0; i < 1100; ++i) text += "  color: red\n";
  text += ".last\n";
  const std::vector<Tok> toks = Lex(Named("Sass"), text);
  ASSERT_GE(toks.size(), 3u);
  const std::vector<Tok> tail(toks.end() - 3, toks.end());
  const std::vector<Tok> want = {{TokenType::NameClass, "."},
                                 {TokenType::NameClass, "last"},
                                 {TokenType::TextWhitespace, "\n"}};
  EXPECT_EQ(tail, want);
}

// The callbacks that keep a context (heredocs, indented blocks, brace pairs,
// saved stacks) give the same tokens however the text comes in.
TEST(TokeniseTest, ContextCallbacksGiveTheSameTokensInSmallBlocks) {
  struct Case {
    std::string_view lexer;
    std::string text;
  } cases[] = {
      {"Terraform", "x = <<-EOT\n  one\n  two\n  EOT\ny = 1\nz = <<EOF\nnot ended\n"},
      {"Crystal", "a = <<-A, <<-B\n  x\n  A\n  y\n  B\nputs a\n"},
      {"Haml", "%p\n  / a comment\n    over lines\n  %b text\n-# silent\n  too\n%i\n"},
      {"Sass", "// comment\n   going on\n.a\n  color: red\n"},
      {"BibTeX", "@book{k,\n  title = {T}\n)\n@misc(k2, year = 1)\n"},
      {"Haxe", "class A {\n#if js\nvar a = 1;\n#else\nvar b = 2;\n#end\n#error \"no\"\n}\n"},
      {"Standard ML", "val x = List.map\nval y = end.z\n"},
      {"XQuery", "let $x := <a b=\"{1}\">{ $y[. instance of element()?] }<!-- c --></a>\n"
                 "return ($x)\n"},
      {"Perl6", "#`{ a {nested} comment }\nmy $u = q:to/END/;\n  text\n  END\n"
                "my $s = q«x»; token t { a { $x++ } b }\n"},
  };
  for (const Case& c : cases) {
    const std::vector<Tok> whole = Lex(Named(c.lexer), c.text);
    EXPECT_EQ(Joined(whole), c.text) << c.lexer;
    for (size_t block : {1u, 3u, 7u}) {
      EXPECT_EQ(Lex(Named(c.lexer), c.text, block), whole) << c.lexer << " in blocks of " << block;
    }
  }
}

}  // namespace
}  // namespace murvex::syntax
