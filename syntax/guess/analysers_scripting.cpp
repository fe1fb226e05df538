// The text heuristics of Pygments' lexers in its modules algebra, asm, basic, bdd, business,
// c_cpp, c_like, matlab, modula2, perl, scripting, sql.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "syntax/gen/analysers.h"
#include "syntax/guess/analyse.h"

namespace murvex::syntax::guess {

// Rates how strongly a text looks like one given language, from simple prefix tests up to small
// line-by-line scans. Most of the work is done by function-local static patterns, built on first
// use and reused; no other state outlives a call. The longer functions first cut the text into
// lines, drop what would mislead, then weigh what is left. MySqlLexer and TransactSqlLexer share
// two patterns for quoted names and judge their counts in opposite directions. Where a function
// returns at its first hit, the order of its tests is part of the result. Here a "gap> " prompt at
// the start of the text gives 0.9.
double GAPConsoleLexer(std::string_view text) {
  static const Pattern prompt(R"(^gap> )");
  return prompt.Search(text) ? 0.9 : 0.0;
}

double GAPLexer(std::string_view text) {
  static const Pattern declaration(
      R"((InstallTrueMethod|Declare(Attribute|Category|Filter|Operation)"
      R"(|GlobalFunction|Synonym|SynonymAttr|Property)))");
  static const Pattern implementation(
      R"((DeclareRepresentation|Install(GlobalFunction|Method|)"
      R"(ImmediateMethod|OtherMethod)|New(Family|Type)|Objectify))");
  // Each pattern counts once however often it matches, so one kind of call gives 0.7 and both give
  // 1.4, capped to 1.0.
  double score = 0.0;
  if (declaration.Search(text)) score += 0.7;
  if (implementation.Search(text)) score += 0.7;
  return Score(std::min(score, 1.0));
}

// The Python takes (self, text) and is called with text alone: it raises, always 0.0.
double Ca65Lexer(std::string_view) { return 0.0; }

double GasLexer(std::string_view text) {
  static const Pattern section(R"(^\.(text|data|section))", kMultiline);
  static const Pattern directive(R"(^\.\w+)", kMultiline);
  // This must come before the directive test: a line such as ".text" matches both patterns and
  // would otherwise score just 0.1.
  if (section.Search(text)) return 1.0;
  if (directive.Search(text)) return 0.1;
  return 0.0;
}

// The Python returns False or None: always 0.0.
double NasmLexer(std::string_view) { return 0.0; }

double TasmLexer(std::string_view text) {
  static const Pattern proc(R"(PROC)", kIgnoreCase);
  // Match looks only at the start of the text, in either case, so a PROC further down does not
  // count. There is no word boundary, so "process" as the first word matches as well.
  return proc.Match(text) ? 1.0 : 0.0;
}

double BBCBasicLexer(std::string_view text) {
  return text.starts_with("10REM >") || text.starts_with("REM >") ? 0.9 : 0.0;
}

double CbmBasicV2Lexer(std::string_view text) {
  // A program with line numbers starts with a digit in the first column; leading blanks prevent
  // the match.
  static const Pattern number(R"(^\d+)");
  return number.Match(text) ? 0.2 : 0.0;
}

double QBasicLexer(std::string_view text) {
  return Contains(text, "$DYNAMIC") || Contains(text, "$STATIC") ? 0.9 : 0.0;
}

// The Python takes (self, text) and is called with text alone: it raises, always 0.0.
double BddLexer(std::string_view) { return 0.0; }

double OpenEdgeLexer(std::string_view text) {
  double result = 0.0;
  if (Contains(text, "END.")) result += 0.05;
  // "END PROCEDURE." does not contain "END.", so the two needles are independent signs. All three
  // together make 0.15.
  if (Contains(text, "END PROCEDURE.")) result += 0.05;
  if (Contains(text, "ELSE DO:")) result += 0.05;
  return Score(result);
}

double CLexer(std::string_view text) {
  static const Pattern include(R"(^\s*#include [<"])", kMultiline);
  static const Pattern ifdef(R"(^\s*#ifn?def )", kMultiline);
  if (include.Search(text)) return 0.1;
  if (ifdef.Search(text)) return 0.1;
  return 0.0;
}

double CppLexer(std::string_view text) {
  // The class has no dot, so <vector> matches but <stdio.h> does not. The first gets 0.2 here
  // against 0.1 from CLexer; the second gets 0.0 here and 0.1 there.
  static const Pattern include(R"(#include <[a-z_]+>)");
  static const Pattern using_namespace(R"(using namespace )");
  // The include test returns first, so a text with both signs gets 0.2 and the 0.4 is left for
  // texts without such an include.
  if (include.Search(text)) return 0.2;
  if (using_namespace.Search(text)) return 0.4;
  return 0.0;
}

double SwigLexer(std::string_view text) {
  // The set holds views, not copies. That works because string literals live as long as the
  // program; a name built at run time must not be added this way.
  static const std::unordered_set<std::string_view> directives = {
      // Most common directives
      "%apply", "%define", "%director", "%enddef", "%exception", "%extend", "%feature", "%fragment",
      "%ignore", "%immutable", "%import", "%include", "%inline", "%insert", "%module", "%newobject",
      "%nspace", "%pragma", "%rename", "%shared_ptr", "%template", "%typecheck", "%typemap",
      // Less common directives
      "%arg", "%attribute", "%bang", "%begin", "%callback", "%catches", "%clear", "%constant",
      "%copyctor", "%csconst", "%csconstvalue", "%csenum", "%csmethodmodifiers",
      "%csnothrowexception", "%default", "%defaultctor", "%defaultdtor", "%defined", "%delete",
      "%delobject", "%descriptor", "%exceptionclass", "%exceptionvar", "%extend_smart_pointer",
      "%fragments", "%header", "%ifcplusplus", "%ignorewarn", "%implicit", "%implicitconv", "%init",
      "%javaconst", "%javaconstvalue", "%javaenum", "%javaexception", "%javamethodmodifiers",
      "%kwargs", "%luacode", "%mutable", "%naturalvar", "%nestedworkaround", "%perlcode",
      "%pythonabc", "%pythonappend", "%pythoncallback", "%pythoncode", "%pythondynamic",
      "%pythonmaybecall", "%pythonnondynamic", "%pythonprepend", "%refobject", "%shadow", "%sizeof",
      "%trackobjects", "%types", "%unrefobject", "%varargs", "%warn", "%warnfilter"};
  static const Pattern directive(R"(^\s*(%[a-z_][a-z0-9_]*))", kMultiline);
  double rv = 0.0;
  // re.findall's matches, one at a time (none is empty).
  for (std::optional<Found> m = directive.SearchFound(text); m;
       m = directive.SearchFound(text, m->end())) {
    if (directives.contains(m->Group(text, 1))) return 0.98;
    rv = 0.91;
  }
  return rv;
}

double MatlabLexer(std::string_view text) {
  static const Pattern comment_start(R"(^\s*%)");
  static const Pattern comment(R"(^\s*%)", kMultiline);
  static const Pattern command(R"(^!\w+)", kMultiline);
  // The Python tests the whole text, not each line, for a comment: so the first non-comment
  // line is the first line, or none when the text starts with a comment.
  std::string_view first_non_comment;
  if (!comment_start.Match(text)) {
    const std::vector<std::string_view> lines = SplitLines(text);
    // An empty text may yield no lines, so the check guards lines[0]. The view then stays empty
    // and the function test below fails.
    if (!lines.empty()) first_non_comment = Strip(lines[0]);
  }
  // The brace test turns away languages that also open with "function" but use braces: "function y
  // = f(x)" gives 1.0, "function f() {" does not.
  if (first_non_comment.starts_with("function") && !Contains(first_non_comment, "{")) return 1.0;
  if (comment.Search(text)) return 0.2;
  if (command.Search(text)) return 0.2;
  return 0.0;
}

double OctaveLexer(std::string_view) { return 0.0; }

double ScilabLexer(std::string_view text) {
  static const Pattern line_comment(R"(^\s*//)");
  static const Pattern block_comment(R"(^\s*/\*)");
  double score = 0.0;
  if (line_comment.Search(text)) score += 0.1;
  if (block_comment.Search(text)) score += 0.1;
  return Score(std::min(score, 1.0));
}

double Modula2Lexer(std::string_view text) {
  static const Pattern procedure(R"(\bPROCEDURE\b)");
  static const Pattern function(R"(\bFUNCTION\b)");
  if (!(Contains(text, "(*") && Contains(text, "*)") && Contains(text, ":="))) return 0.0;
  double result = 0.0;
  if (procedure.Search(text)) result += 0.6;
  // This assigns rather than subtracts: FUNCTION is a Pascal keyword, while Modula-2 declares
  // functions with PROCEDURE, so the word cancels the 0.6. It must therefore follow the procedure
  // test.
  if (function.Search(text)) result = 0.0;
  return Score(result);
}

double Perl6Lexer(std::string_view full_text) {
  static const Pattern pod_end(R"(^=(?:end|cut))");
  static const Pattern pod_start(R"(^=\w+)");
  static const Pattern declaration(R"((?:my|our|has)\s+(?:['\w:-]+\s+)?[$@%&(])");
  static const Pattern blank(R"(^\s*$)");
  static const Pattern version(R"(^\s*(?:use\s+)?v6(?:\.\d(?:\.\d)?)?;)");
  static const Pattern class_declaration(
      R"(^\s*(?:(?P<scope>my|our)\s+)?(?:module|class|role|enum|grammar))");
  // strip_pod: the lines outside POD blocks.
  std::vector<std::string_view> lines;
  bool in_pod = false;
  for (std::string_view line : SplitLines(full_text)) {
    // The end test must come first, since "=end" and "=cut" also match the start pattern and would
    // open a new block instead of closing one. The marker lines themselves are dropped too.
    if (pod_end.Match(line)) {
      in_pod = false;
    } else if (pod_start.Match(line)) {
      in_pod = true;
    } else if (!in_pod) {
      // The stored views point into full_text and are valid only as long as its characters are.
      lines.push_back(line);
    }
  }
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  if (ShebangMatches(text, R"(perl6|rakudo|niecza|pugs)")) return 1.0;
  bool saw_perl_decl = false;
  double rating = 0.0;
  // An optional type name may stand before the variable, so "my Int $x" counts as well as "my $x".
  if (declaration.Search(text)) {
    rating = 0.8;
    saw_perl_decl = true;
  }
  // Reads the leading lines only: blank and comment lines are passed over, a version line or a
  // convincing class line ends with 1.0, and the first line of any other kind stops the loop.
  for (std::string_view line : lines) {
    // With no # in the line, find gives npos and substr keeps the whole line. Only the local view
    // shrinks; the joined text still holds its comments for the ":=" test below.
    line = line.substr(0, line.find('#'));  // re.sub('#.*', '', line) on a line
    if (blank.Match(line)) continue;
    if (version.Match(line)) return 1.0;
    if (const std::optional<Found> decl = class_declaration.MatchFound(line)) {
      // Group 1 is the my or our in front of the keyword, with npos meaning it did not take part.
      // A bare "class" line is common to many languages, so it needs a variable declaration
      // elsewhere to count fully.
      if (saw_perl_decl || decl->groups[1].first != std::string_view::npos) return 1.0;
      // Reached only when no declaration was found, so rating was still 0.0 or already 0.05 and a
      // score of 0.8 is never lowered.
      rating = 0.05;
      continue;
    }
    break;
  }
  // Halves 0.8 to 0.4. The returns of 1.0 above are not affected.
  if (Contains(text, ":=")) rating /= 2;
  return Score(rating);
}

double PerlLexer(std::string_view text) {
  static const Pattern declaration(R"((?:my|our)\s+[$@%(])");
  if (ShebangMatches(text, "perl")) return 1.0;
  double result = 0.0;
  // "my $x" gives 0.9 here and 0.8 in Perl6Lexer, so plain Perl leans this way. With ":=" in the
  // text both scores are halved.
  if (declaration.Search(text)) result += 0.9;
  if (Contains(text, ":=")) result /= 2;
  return Score(result);
}

double EasytrieveLexer(std::string_view text) {
  static const Pattern comment_line(R"(^\s*\*)");
  static const Pattern macro_header(R"(^\s*MACRO)");
  const std::vector<std::string_view> lines = Split(text, '\n');
  bool has_end_proc = false;
  bool has_header_comment = false;
  bool has_file = false;
  bool has_job = false;
  bool has_proc = false;
  bool has_parm = false;
  bool has_report = false;
  // Leave out the empty lines and header comments at the start.
  size_t first = 0;
  // Afterwards first is the index of the first line with real content. The macro test and the
  // keyword scan both start there, so header comments affect the score only through
  // has_header_comment.
  for (; first < lines.size(); ++first) {
    const bool empty = Strip(lines[first]).empty();
    if (!empty && !comment_line.Match(lines[first])) break;
    if (!empty) has_header_comment = true;
  }
  // The Python reads lines[0] of the lines left: with none left it raises.
  if (first == lines.size()) return 0.0;
  double result = 0.0;
  // A macro is judged by its first line alone: 0.4, or 0.8 with a header comment above it.
  if (macro_header.Match(lines[first])) {
    result = 0.4;
    if (has_header_comment) result += 0.4;
    return Score(result);
  }
  for (size_t i = first; i < lines.size(); ++i) {
    const std::vector<std::string_view> words = SplitWords(lines[i]);
    // A keyword counts only when another word follows it on its line.
    if (words.size() < 2) continue;
    const std::string_view first_word = words[0];
    if (has_report) continue;
    // The flags enforce the order of sections: PARM counts only before FILE, both only before JOB,
    // and PROC, END-PROC and REPORT only after JOB. Once REPORT is seen, the remaining lines
    // change nothing.
    if (!has_job) {
      if (!has_file) {
        if (!has_parm && first_word == "PARM") has_parm = true;
        if (first_word == "FILE") has_file = true;
      }
      if (first_word == "JOB") has_job = true;
    } else if (first_word == "PROC") {
      has_proc = true;
    } else if (first_word == "END-PROC") {
      has_end_proc = true;
    } else if (first_word == "REPORT") {
      has_report = true;
    }
  }
  // A job is required, and PROC and END-PROC must be both present or both absent. With a header
  // comment, PARM and JOB the result is 0.1 + 0.5 = 0.6, or 0.9 with a complete procedure. Without
  // PARM, a job with FILE and REPORT gets 0.11 + 0.01 + 0.01 = 0.13.
  if (has_job && has_proc == has_end_proc) {
    if (has_header_comment) result += 0.1;
    if (has_parm) {
      result += has_proc ? 0.8 : 0.5;
    } else {
      // The Python adds 0.2 here for PARM too, which this branch never has.
      result += 0.11;
      if (has_file) result += 0.01;
      if (has_report) result += 0.01;
    }
  }
  return Score(result);
}

double HybrisLexer(std::string_view text) {
  static const Pattern method(R"(\b(?:public|private)\s+method\b)");
  return method.Search(text) ? 0.01 : 0.0;
}

double JclLexer(std::string_view text) {
  // The job name has one to eight characters and cannot begin with a digit. "//MYJOB JOB (ACCT)"
  // matches.
  static const Pattern job_header(R"(^//[a-z#$@][a-z0-9#$@]{0,7}\s+job(\s+.*)?$)", kIgnoreCase);
  // Only the first line is tested. Taking element 0 relies on Split giving at least one piece,
  // even for an empty text.
  return job_header.Match(Split(text, '\n')[0]) ? 1.0 : 0.0;
}

double RexxLexer(std::string_view text) {
  static const Pattern rexx_header(R"(/\*\**\s*rexx)", kIgnoreCase);
  // Pairs a pattern with what one or more matches add to the score.
  struct Weighted {
    Pattern pattern;
    double weight;
  };
  // The patterns are written in lower case without kIgnoreCase, so they must be run on the lowered
  // text. The first two overlap: "address command" matches both and adds 0.25.
  static const Weighted patterns[] = {
      {Pattern(R"(^\s*address\s+command\b)", kMultiline), 0.2},
      {Pattern(R"(^\s*address\s+)", kMultiline), 0.05},
      {Pattern(R"(^\s*do\s+while\b)", kMultiline), 0.1},
      {Pattern(R"(\belse\s+do\s*$)", kMultiline), 0.1},
      {Pattern(R"(^\s*if\b.+\bthen\s+do\s*$)", kMultiline), 0.1},
      {Pattern(R"(^\s*([a-z_]\w*)(\s*)(:)(\s*)(procedure)\b)", kMultiline), 0.5},
      {Pattern(R"(^\s*parse\s+(upper\s+)?(arg|value)\b)", kMultiline), 0.2},
  };
  if (rexx_header.Search(text)) return 1.0;
  // Without an explicit rexx header, a text must at least open with a comment for the patterns to
  // be tried.
  if (!text.starts_with("/*")) return 0.0;
  const std::string lower = Lower(text);
  double result = 0.0;
  for (const Weighted& p : patterns) {
    if (p.pattern.Search(lower)) result += p.weight;
  }
  // This makes a text that merely opens with a comment score slightly above zero. All weights
  // together would reach 1.26, hence the cap.
  result += 0.01;
  return Score(std::min(result, 1.0));
}

namespace {

// The static lives inside a function, so it is built at the first call and the returned reference
// stays valid for the rest of the program's normal run. The name must start with a letter or
// underscore: "[name]" counts, an index such as "[0]" does not.
const Pattern& NameBetweenBrackets() {
  static const Pattern p(R"(\[[a-zA-Z_]\w*\])");
  return p;
}

const Pattern& NameBetweenBackticks() {
  static const Pattern p(R"(`[a-zA-Z_]\w*`)");
  return p;
}

}  // namespace

double MySqlLexer(std::string_view text) {
  const size_t backticks = NameBetweenBackticks().CountAll(text);
  const size_t brackets = NameBetweenBrackets().CountAll(text);
  double rating = 0.0;
  // The sum must be at least 1, because with no quoted names at all 0 >= 2 * 0 would hold and earn
  // 0.5. Three backticked names against one bracketed give 0.5, three against two give 0.2, and
  // one against two gives 0.1.
  if (backticks + brackets >= 1 && backticks >= 2 * brackets) {
    rating += 0.5;
  } else if (backticks > brackets) {
    rating += 0.2;
  } else if (backticks > 0) {
    rating += 0.1;
  }
  return Score(rating);
}

// The Python takes (self, text) and is called with text alone: it raises, always 0.0.
double SqlLexer(std::string_view) { return 0.0; }

double TransactSqlLexer(std::string_view text) {
  static const Pattern go(R"(\bgo\b)", kIgnoreCase);
  static const Pattern declare(R"(\bdeclare\s+@)", kIgnoreCase);
  static const Pattern variable(R"(@[a-zA-Z_]\w*\b)");
  // A declared @ variable decides at once, so the counting below is skipped.
  if (declare.Search(text)) return 1.0;
  const size_t backticks = NameBetweenBackticks().CountAll(text);
  const size_t brackets = NameBetweenBrackets().CountAll(text);
  double rating = 0.0;
  // The mirror image of the rule in MySqlLexer, with brackets in the lead: three bracketed names
  // against one backticked give 0.5 here and 0.1 there.
  if (backticks + brackets >= 1 && brackets >= 2 * backticks) {
    rating += 0.5;
  } else if (brackets > backticks) {
    rating += 0.2;
  } else if (brackets > 0) {
    rating += 0.1;
  }
  // These two signs are added on top of any quoting result, for at most 0.5 + 0.1 + 0.1 = 0.7.
  // They are weak alone: "go" is also an English word, and the @ pattern also matches part of a
  // mail address.
  if (variable.Search(text)) rating += 0.1;
  if (go.Search(text)) rating += 0.1;
  return Score(rating);
}

}  // namespace murvex::syntax::guess
