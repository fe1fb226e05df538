// Every shipped lexer, and the fallback, through the machine built with
// MURVEX_VERIFY_FAST_MATCHES: each match that the engine decides without
// PCRE2 (word lists, runs, delimited texts, literals) is checked against
// what PCRE2 says of the rule, match and groups; a disagreement ends the
// process, so this test fails by crashing.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "syntax/engine/lexer_def.h"
#include "syntax/engine/machine.h"
#include "syntax/lexer.h"
#include "syntax/text_source.h"
#include "syntax/tokenise.h"

namespace murvex::syntax {
namespace {

// A little of many languages, in ASCII and beyond, with the line shapes that
// rules anchor on.
constexpr std::string_view kSample =
    "#!/bin/sh\n# comment\nif [ -n \"$x\" ]; then echo 'a b' >&2; fi\n"
    "def f(a, b=1, *args, **kw):\n    \"\"\"Doc.\"\"\"\n    return a + b  # note\n"
    "int main(void) { /* block */ printf(\"%d\\n\", 0x1F); return 0; }\n"
    "<html><head><style>p { color: #fff; }</style></head>"
    "<body class=\"x\"><!-- c --><script>var s = `t ${v}`;</script></body></html>\n"
    "{\"key\": [1, 2.5e3, true, null, \"v\\u00e9\"], \"o\": {}}\n"
    "key: value\n- item\n  nested: |\n    text\n---\n"
    "SELECT name FROM t WHERE id = 1 AND s LIKE '%x%';\n"
    "sub f { my ($x) = @_; $x =~ s/a/b/g; return \"$x\"; }\n"
    "class A < B; def m; @x ||= :sym; end; end\n<<~EOS\n  body\nEOS\n"
    "# Title\n\n* item `code` **bold** [link](http://x)\n\n```python\nx = 1\n```\n"
    "all: foo.o\n\tcc -o $@ $^\nifdef X\nendif\n"
    "$ ls -l \\\n> -a\ntotal 0\n"
    "\\begin{document} $x^2$ \\end{document}\n"
    "caf\xc3\xa9 \xe2\x82\xac \xff\xfe tab\there  \r\n"
    "(define (f x) (* x 2)) [a, b] := x <- y -> z => w; end\n";

// The sample, then every word of the lexer's word-list rules on lines of
// their own and after a dot, so that the word matchers meet their words.
std::string SampleFor(const Lexer& lexer) {
  std::string text(kSample);
  const LexerDef* def = lexer.def;
  for (size_t s = 0; s < def->states_count; ++s) {
    const StateDef& state = def->states[s];
    for (uint32_t r = 0; r < state.rules_count; ++r) {
      const RuleDef& rule = def->rules[state.rules_first + r];
      if (rule.fast_kind != FastKind::kWords && rule.fast_kind != FastKind::kWordsNotAfterDot &&
          rule.fast_kind != FastKind::kWordsAfterBoundary) {
        continue;
      }
      const std::string_view words(def->strings + rule.fast, rule.fast_len);
      for (size_t at = 0; at < words.size();) {
        const size_t nl = words.find('\n', at);
        const std::string_view w = words.substr(at, nl - at);
        text.append(w).append(" x.").append(w).append("_ (").append(w).append(")\n");
        at = nl + 1;
      }
    }
  }
  return text;
}

void LexAll(const Lexer& lexer, const std::string& text, size_t block) {
  auto stream = Tokenise(lexer, TextSource::FromString(text, block));
  ASSERT_TRUE(stream.ok()) << LexerName(lexer) << ": " << stream.message();
  Token t;
  size_t bytes = 0;
  while (stream.value()->Next(t)) bytes += t.text.size();
  EXPECT_TRUE(stream.value()->status().ok()) << LexerName(lexer);
  EXPECT_GT(bytes, 0u) << LexerName(lexer);
}

TEST(FastMatchTest, EveryLexersFastMatchesAreWhatPcre2Says) {
  const FastMatchChecks before = VerifiedFastMatches();
  size_t lexers = 0;
  for (const Lexer& lexer : ShippedLexers()) {
    const std::string text = SampleFor(lexer);
    // Whole, and in small blocks, where matches meet the end of what is read.
    LexAll(lexer, text, TextSource::kBlockSize);
    LexAll(lexer, text, 61);
    ++lexers;
  }
  LexAll(FallbackLexer(), std::string(kSample), 7);
  ASSERT_GT(lexers, 300u);
  // The check ran, both ways, many times over.
  EXPECT_GT(VerifiedFastMatches().yes - before.yes, 10 * lexers);
  EXPECT_GT(VerifiedFastMatches().no - before.no, 10 * lexers);
}

}  // namespace
}  // namespace murvex::syntax
