#include "syntax/lexer.h"

#include <gtest/gtest.h>

#include <string>

#include "syntax/engine/lexer_def.h"

namespace murvex::syntax {
namespace {

TEST(GlobMatchTest, ShellPatternsOverTheWholeName) {
  struct Case {
    std::string_view glob, name;
    bool want;
  } cases[] = {
      {"*.py", "x.py", true},
      {"*.py", "x.pyc", false},
      {"*.py", ".py", true},
      {"*.py", "x.PY", false},  // case-sensitive
      {"Makefile", "Makefile", true},
      {"Makefile", "GNUmakefile", false},
      {"Makefile.*", "Makefile.am", true},
      {"*.x[bp]m", "a.xpm", true},
      {"*.x[bp]m", "a.xcm", false},
      {"*.[!c]", "a.d", true},
      {"*.[!c]", "a.c", false},
      {"*.[a-c]", "a.b", true},
      {"*.[a-c]", "a.d", false},
      {"?.c", "a.c", true},
      {"?.c", "ab.c", false},
      {"\\*.c", "*.c", true},
      {"\\*.c", "a.c", false},
      {"*.[ch", "x.[ch", true},  // an unclosed bracket is a plain character
      {"*", "", true},
      {"*a*b*c", "xaybzc", true},
      {"*a*b*c", "xaybz", false},
      {"ab", "", false},
      {"a\\", "a\\", true},  // a trailing backslash stands for itself
      {"*.\\?", "x.?", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlobMatch(c.glob, c.name), c.want) << c.glob << " on " << c.name;
  }
}

TEST(SelectLexerTest, ShippedLexersByFileName) {
  struct Case {
    std::string_view path, lexer;
  } cases[] = {
      {"x.py", "Python"},
      {"/home/u/src/x.py", "Python"},
      {"x.py.bak", "Python"},  // a suffix copy
      {"x.py~", "Python"},
      {"x.py.dpkg-dist", "Python"},
      {"x.py.rpmsave", "Python"},
      {"config.h.in", "C"},
      {"dir/x.py/", "Python"},       // trailing slashes go first
      {"x.PY", "fallback"},          // case-sensitive
      {"x.py.bak.old", "fallback"},  // one suffix only
      {"Makefile", "Makefile"},
      {"CMakeLists.txt", "CMake"},
      {"x.c", "C"},
      {"x.h", "C"},
      {"x.cpp", "C++"},
      {"x.cp", "C++"},     // priority 0.1 over Component Pascal's 0
      {"x.asm", "NASM"},   // priority 1 over TASM's 0
      {"x.html", "HTML"},  // preferred over HTML+Evoque at equal priority
      {"x.xml", "XML"},
      {"x.sql", "SQL"},
      {"x.pl", "Perl"},
      {"x.json", "JSON"},
      {"x.yaml", "YAML"},
      {"Gemfile", "Ruby"},
      {"x.md", "Markdown"},
      {"x.rst", "reStructuredText"},
      {"x.txt", "Text only"},
      {"x.unknown-kind", "fallback"},
      {"", "fallback"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LexerName(SelectLexer(c.path)), c.lexer) << c.path;
  }
}

// Small registries with real lexers' names and patterns, for the rules that
// the shipped set does not show on its own.
LexerDef Def(const char* name, const char* filenames, const char* alias_filenames, int priority) {
  LexerDef d{};
  d.name = name;
  d.filenames = filenames;
  d.alias_filenames = alias_filenames;
  d.aliases = "";
  d.priority = priority;
  d.index = -1;
  return d;
}

TEST(SelectLexerTest, PriorityOrderAndAliasPass) {
  const LexerDef defs[] = {
      Def("GAS", "*.s\n*.S\n", "", 0),
      Def("ca65 assembler", "*.s\n", "", 0),
      Def("NASM", "*.asm\n*.ASM\n", "", 1),
      Def("TASM", "*.asm\n*.ASM\n*.tasm\n", "", 0),
      Def("Negative", "*.neg\n", "", -5),
      Def("Zero", "*.neg\n", "", 0),
      Def("HTML+Django", "*.jinja\n", "*.html\n", 10),
      Def("Genshi", "*.kid\n", "*.html\n*.xml\n", 20),
      Def("HTML", "*.htm\n", "", 1),
  };
  Lexer lexers[std::size(defs)];
  for (size_t i = 0; i < std::size(defs); ++i) lexers[i] = Lexer{&defs[i]};
  struct Case {
    std::string_view path, lexer;
  } cases[] = {
      {"boot.s", "GAS"},  // equal priorities: the first registered
      {"boot.s.orig", "GAS"},
      {"boot.asm", "NASM"},  // higher priority, registered before
      {"boot.tasm", "TASM"},
      {"x.neg", "Zero"},        // 0 counts as 1, above -5
      {"page.html", "Genshi"},  // alias pass, highest priority
      {"page.xml", "Genshi"},
      {"page.htm", "HTML"},         // a file-name match beats any alias match
      {"page.html.bak", "Genshi"},  // suffixes in the alias pass too
      {"page.jinja", "HTML+Django"},
      {"page.txt", "fallback"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LexerName(SelectLexerIn(lexers, c.path)), c.lexer) << c.path;
  }
}

TEST(SelectLexerTest, FallbackIsPlainTextAndNotShipped) {
  const Lexer& f = FallbackLexer();
  EXPECT_EQ(LexerName(f), "fallback");
  ASSERT_EQ(LexerPatternCount(f, false), 1u);
  EXPECT_EQ(LexerPattern(f, false, 0), "*");
  ASSERT_EQ(LexerStateCount(f), 1u);
  EXPECT_EQ(LexerStateName(f, 0), "root");
  for (const Lexer& l : ShippedLexers()) EXPECT_NE(LexerName(l), "fallback");
}

}  // namespace
}  // namespace murvex::syntax
