// The text heuristics of Pygments' lexers in its modules actionscript, asc, dalvik, dsls, ecl,
// esoteric, ezhil, forth, gdscript, graphics, haxe, hdl, idl, inferno, int_fiction, julia, jvm,
// lisp, make, maxima, modeling, nix, oberon, objective, parsers, pawn, prolog, r, rebol, resource,
// scdoc, supercollider, tal, tcl, teraterm, theorem, unicon, urbi, varnish, wowtoc.
#include "syntax/gen/analysers.h"

#include <algorithm>
#include <optional>
#include <string>

#include "syntax/guess/analyse.h"

namespace murvex::syntax::guess {

// Rates how strongly a text looks like one given language. A function receives the whole text,
// looks for a few telling strings or regular expressions and returns a double, higher for stronger
// signs. Some add up weights and hand the sum to Score, others return a fixed number at the first
// hit, so there the order of tests decides the result. No function calls another, and nothing is
// kept between calls but the function-local static patterns, which are built on first use and then
// reused. A few functions ignore their argument and return 0.0. Here a text opening with "x : y"
// gets 0.3.
double ActionScript3Lexer(std::string_view text) {
  static const Pattern variable(R"(\w+\s*:\s*\w)");
  return variable.Match(text) ? 0.3 : 0.0;
}

double ActionScriptLexer(std::string_view) { return 0.0; }

double AscLexer(std::string_view text) {
  // There is no kMultiline here, so ^ holds only at the very start of the text: an armor header
  // further down does not count, even with Search. The optional \r accepts both line ending
  // styles.
  static const Pattern armor("^-----BEGIN [^\\n]+-----\\r?\\n");
  return armor.Search(text) ? 1.0 : 0.0;
}

double SmaliLexer(std::string_view text) {
  static const Pattern klass(R"(^\s*\.class\s)", kMultiline);
  // The last two alternatives are bare braces, so one "{" or "}" anywhere is enough for a match.
  // That is why this pattern is consulted only after a .class line has been found.
  static const Pattern instruction(
      R"(\b((check-cast|instance-of|throw-verification-error)\b|(-to|add|[ais]get|[ais]put|and|)"
      R"(cmpl|const|div|if|invoke|move|mul|neg|not|or|rem|return|rsub|shl|shr|sub|ushr)[-/])|{|})",
      kMultiline);
  static const Pattern keyword(
      R"((\.(catchall|epilogue|restart local|prologue)|\b(array-data|class-change-error|)"
      R"(declared-synchronized|(field|inline|vtable)@0x[0-9a-fA-F]|generic-error|)"
      R"(illegal-class-access|illegal-field-access|illegal-method-access|instantiation-error|)"
      R"(no-error|no-such-class|no-such-field|no-such-method|packed-switch|sparse-switch))\b)",
      kMultiline);
  // All three signs together make 0.5 + 0.3 + 0.6 = 1.4, and that sum goes to Score as it is. The
  // keyword test stands outside the .class branch, so a fragment without a class line can still
  // reach 0.6.
  double score = 0;
  if (klass.Search(text)) {
    score += 0.5;
    if (instruction.Search(text)) score += 0.3;
  }
  if (keyword.Search(text)) score += 0.6;
  return Score(score);
}

double RslLexer(std::string_view text) {
  // Without a flag that lets the dot match newlines, .*? keeps "scheme" and the "=" near one line,
  // though each \s* may still run across line breaks.
  static const Pattern scheme(R"(scheme\s*.*?=\s*class\s*type)", kIgnoreCase);
  return scheme.Search(text) ? 1.0 : 0.0;
}

double ECLLexer(std::string_view text) {
  double result = 0;
  if (Contains(text, "->")) result += 0.01;
  if (Contains(text, "BEGIN")) result += 0.01;
  if (Contains(text, "END")) result += 0.01;
  return Score(result);
}

double BrainfuckLexer(std::string_view text) {
  // text[:max(256, len(text))] is the whole text.
  const double range_to_check = static_cast<double>(std::max<size_t>(256, CharCount(text)));
  // The loop may go byte by byte although the length is in characters: the four signs are ASCII,
  // and an ASCII byte never occurs inside a multi-byte UTF-8 sequence.
  size_t plus_minus_count = 0;
  size_t greater_less_count = 0;
  for (char c : text) {
    if (c == '+' || c == '-') ++plus_minus_count;
    if (c == '<' || c == '>') ++greater_less_count;
  }
  // The floor of 256 keeps short texts from passing on a handful of signs: a quarter of 256 is 64,
  // so at least 65 plus and minus signs are needed. A text of 1000 characters needs 251. The two
  // groups are counted apart, so 40 of each in a short text do not add up to a hit.
  if (static_cast<double>(plus_minus_count) > 0.25 * range_to_check) return 1.0;
  if (static_cast<double>(greater_less_count) > 0.25 * range_to_check) return 1.0;
  return Contains(text, "[-]") ? 0.5 : 0.0;
}

double EzhilLexer(std::string_view text) {
  // The range is the Unicode block for Tamil, U+0B80 to U+0BFF. Each match is one character, so
  // CountAll counts characters and the score needs at least 11 of them.
  static const Pattern tamil(R"([\x{0b80}-\x{0bff}])");
  return tamil.CountAll(text) > 10 ? 0.25 : 0.0;
}

double ForthLexer(std::string_view text) {
  // An ordinary string literal, so \n is a real newline in the pattern. The definition must fill
  // one line, from the colon to the semicolon, with a newline on both sides: one on the first line
  // of the text, or on a last line with no newline after it, does not match.
  static const Pattern definition("\n:[^\n]+;\n");
  return definition.Search(text) ? 0.3 : 0.0;
}

double GDScriptLexer(std::string_view text) {
  static const Pattern callback(R"(func (_ready|_init|_input|_process|_unhandled_input))");
  // The "func [^_]" alternative complements the callback pattern, which covers certain names with
  // a leading underscore. A single "func _ready" therefore adds 0.8 but not also 0.4.
  static const Pattern keyword(R"((extends |class_name |onready |preload|load|setget|func [^_]))");
  // These words have no boundaries around them, so "variable" or "constant" matches too, which
  // suits the low weight of 0.2.
  static const Pattern declaration(R"((var|const|enum|export|signal|tool))");
  double score = 0.0;
  if (callback.Search(text)) score += 0.8;
  if (keyword.Search(text)) score += 0.4;
  if (declaration.Search(text)) score += 0.2;
  // A callback and a keyword already make 0.8 + 0.4 = 1.2, hence the cap at 1.0. By contrast,
  // "extends Node" followed by "var x" gives 0.4 + 0.2 = 0.6.
  return Score(std::min(score, 1.0));
}

double PovrayLexer(std::string_view text) {
  double result = 0;
  if (Contains(text, "#version")) result += 0.05;
  if (Contains(text, "#declare")) result += 0.05;
  if (Contains(text, "camera")) result += 0.05;
  if (Contains(text, "light_source")) result += 0.1;
  return Score(result);
}

// Uses the same pattern and the same score as ActionScript3Lexer, so both give the same result on
// any text.
double HaxeLexer(std::string_view text) {
  static const Pattern variable(R"(\w+\s*:\s*\w)");
  return variable.Match(text) ? 0.3 : 0.0;
}

double VerilogLexer(std::string_view text) {
  // The needles are plain substrings: "register" counts as "reg". With all three present the sum
  // is 0.3.
  double result = 0;
  if (Contains(text, "reg")) result += 0.1;
  if (Contains(text, "wire")) result += 0.1;
  if (Contains(text, "assign")) result += 0.1;
  return Score(result);
}

double IDLLexer(std::string_view text) {
  double result = 0;
  if (Contains(text, "endelse")) result += 0.2;
  if (Contains(text, "endswitch")) result += 0.01;
  return Score(result);
}

double LimboLexer(std::string_view text) {
  // kMultiline lets the declaration stand on any line, but it must begin in the first column, with
  // one space before the name and the semicolon right after it.
  static const Pattern implement(R"(^implement \w+;)", kMultiline);
  return implement.Search(text) ? 0.7 : 0.0;
}

double Inform6Lexer(std::string_view text) {
  // The Python pattern is no raw string: its "\b" are backspace characters.
  static const Pattern origsource("\borigsource\b", kIgnoreCase);
  double result = 0;
  if (origsource.Search(text)) result += 0.05;
  return Score(result);
}

double Tads3Lexer(std::string_view text) {
  double result = 0;
  // The two names are alternatives and add 0.2 once, even when both occur. The next test needs
  // both of its words, as either alone is a weaker sign.
  if (Contains(text, "__TADS") || Contains(text, "GameMainDef")) result += 0.2;
  if (Contains(text, "versionInfo") && Contains(text, "IFID")) result += 0.1;
  return Score(result);
}

double JuliaLexer(std::string_view text) { return ShebangMatches(text, "julia") ? 1.0 : 0.0; }

double GroovyLexer(std::string_view text) { return ShebangMatches(text, "groovy") ? 1.0 : 0.0; }

double JasminLexer(std::string_view text) {
  static const Pattern klass(R"(^\s*\.class\s)", kMultiline);
  // This matches any lower-case name with an underscore at the start of a line, such as
  // "if_icmpeq" but also an ordinary variable in another language. So it adds to the score only
  // when a .class line was found.
  static const Pattern instruction(R"(^\s*[a-z]+_[a-z]+\b)", kMultiline);
  static const Pattern directive(
      R"(^\s*\.(attribute|bytecode|debug|deprecated|enclosing|inner|interface|limit|set|)"
      R"(signature|stack)\b)",
      kMultiline);
  double score = 0;
  if (klass.Search(text)) {
    score += 0.5;
    if (instruction.Search(text)) score += 0.3;
  }
  if (directive.Search(text)) score += 0.6;
  // A class line, an instruction and a directive add up to 1.4, which the cap brings down to 1.0.
  return Score(std::min(score, 1.0));
}

double HyLexer(std::string_view text) {
  // || binds tighter than ?:, so either needle gives 0.9. The trailing spaces in the needles keep
  // longer names such as "(imports" from matching.
  return Contains(text, "(import ") || Contains(text, "(defn ") ? 0.9 : 0.0;
}

double CMakeLexer(std::string_view text) {
  // The whole command must fit on one line, with at most a # comment after it.
  // "cmake_minimum_required(VERSION 3.10)" matches thanks to kIgnoreCase, while a version range
  // such as 3.1...3.20 does not, because each dot must be followed by digits.
  static const Pattern minimum(
      R"(^[ \t]*CMAKE_MINIMUM_REQUIRED[ \t]*\([ \t]*VERSION[ \t]*\d+(\.\d+)*[ \t]*)"
      R"(([ \t]FATAL_ERROR)?[ \t]*\)[ \t]*(#[^\n]*)?$)",
      kMultiline | kIgnoreCase);
  return minimum.Search(text) ? 0.8 : 0.0;
}

double MakefileLexer(std::string_view text) {
  // Only names of capital letters and underscores count: $(CC) matches, $(objects) and $(LIB2) do
  // not.
  static const Pattern variable(R"(\$\([A-Z_]+\))");
  return variable.Search(text) ? 0.1 : 0.0;
}

double MaximaLexer(std::string_view text) {
  // With kMultiline the second, unescaped $ is the end of any line, while the escaped one is a
  // literal dollar sign. So a statement that ends its line in "$" matches, trailing blanks
  // included.
  static const Pattern terminator(R"(\$\s*$)", kMultiline);
  double strength = 0.0;
  if (terminator.Search(text)) strength += 0.05;
  if (Contains(text, ":=")) strength += 0.02;
  return Score(strength);
}

double BugsLexer(std::string_view text) {
  static const Pattern model(R"(^\s*model\s*{)", kMultiline);
  return model.Search(text) ? 0.7 : 0.0;
}

double JagsLexer(std::string_view text) {
  static const Pattern model(R"(^\s*model\s*\{)", kMultiline);
  static const Pattern data(R"(^\s*data\s*\{)", kMultiline);
  static const Pattern var(R"(^\s*var)", kMultiline);
  // Without a model block nothing else counts. A model block alone gets 0.3 here and 0.7 from
  // BugsLexer, so such a text leans towards the latter; a data block or a line starting with "var"
  // raises this score to 0.9 and turns the balance.
  if (!model.Search(text)) return 0.0;
  return data.Search(text) || var.Search(text) ? 0.9 : 0.3;
}

double StanLexer(std::string_view text) {
  static const Pattern parameters(R"(^\s*parameters\s*\{)", kMultiline);
  return parameters.Search(text) ? 1.0 : 0.0;
}

double NixLexer(std::string_view text) {
  // .+? needs at least one character between "import" and "<", which the space in "import
  // <nixpkgs>" supplies.
  static const Pattern import(R"(import.+?<[^>]+>)");
  static const Pattern derivation(R"(mkDerivation\s+(\(|\{|rec))");
  static const Pattern mkif(R"(=\s+mkIf\s+)");
  // Matches an argument set such as "{ stdenv, lib }:". The class holds just letters, commas and
  // whitespace, so a set with defaults, digits or "..." is not seen.
  static const Pattern arguments(R"(\{[a-zA-Z,\s]+\}:)");
  double rv = 0.0;
  if (import.Search(text)) rv += 0.4;
  if (derivation.Search(text)) rv += 0.4;
  if (mkif.Search(text)) rv += 0.4;
  if (arguments.Search(text)) rv += 0.1;
  return Score(rv);
}

double ComponentPascalLexer(std::string_view text) {
  double result = 0;
  if (Contains(text, "BEGIN")) result += 0.01;
  if (Contains(text, "END")) result += 0.01;
  if (Contains(text, "PROCEDURE")) result += 0.01;
  if (Contains(text, "END")) result += 0.01;
  return Score(result);
}

double GeneratedObjectiveCVariant(std::string_view text) {
  static const Pattern keyword(R"(@(?:end|implementation|protocol))");
  static const Pattern number(R"(@[0-9]+)");
  static const Pattern message(R"(\[\s*[a-zA-Z_]\w*\s+(?:[a-zA-Z_]\w*\s*\]|(?:[a-zA-Z_]\w*)?:))");
  // The first hit decides, so the order sets the score: a text with both a number literal such as
  // @42 and a message such as "[foo bar]" gets 0.7, because the number is tested before the
  // message.
  if (keyword.Search(text)) return 1.0;
  if (Contains(text, "@\"")) return 0.8;
  if (number.Search(text)) return 0.7;
  if (message.Search(text)) return 0.8;
  return 0.0;
}

double LogosLexer(std::string_view text) {
  static const Pattern keyword(R"(%(?:hook|ctor|init|c\())");
  return keyword.Search(text) ? 1.0 : 0.0;
}

// AntlrLexer's heuristic returns a match object, so it and those built on it never score.
double AntlrActionScriptLexer(std::string_view) { return 0.0; }

double AntlrCSharpLexer(std::string_view) { return 0.0; }

double AntlrCppLexer(std::string_view) { return 0.0; }

double AntlrJavaLexer(std::string_view) { return 0.0; }

double AntlrLexer(std::string_view) { return 0.0; }

double AntlrObjectiveCLexer(std::string_view) { return 0.0; }

double AntlrPerlLexer(std::string_view) { return 0.0; }

double AntlrPythonLexer(std::string_view) { return 0.0; }

double AntlrRubyLexer(std::string_view) { return 0.0; }

// "@LANG: c" is also the beginning of "@LANG: c++", so a text marked for C++ gets 1.0 both here
// and from RagelCppLexer.
double RagelCLexer(std::string_view text) { return Contains(text, "@LANG: c") ? 1.0 : 0.0; }

double RagelCppLexer(std::string_view text) { return Contains(text, "@LANG: c++") ? 1.0 : 0.0; }

double RagelDLexer(std::string_view text) { return Contains(text, "@LANG: d") ? 1.0 : 0.0; }

double RagelEmbeddedLexer(std::string_view text) {
  return Contains(text, "@LANG: indep") ? 1.0 : 0.0;
}

double RagelJavaLexer(std::string_view text) { return Contains(text, "@LANG: java") ? 1.0 : 0.0; }

double RagelObjectiveCLexer(std::string_view text) {
  return Contains(text, "@LANG: objc") ? 1.0 : 0.0;
}

double RagelRubyLexer(std::string_view text) { return Contains(text, "@LANG: ruby") ? 1.0 : 0.0; }

double PawnLexer(std::string_view text) { return Contains(text, "tagof") ? 0.01 : 0.0; }

double LogtalkLexer(std::string_view text) {
  static const Pattern directive(R"(^:-\s[a-z])", kMultiline);
  // These openings count anywhere in the text, whereas the directive pattern below wants ":-" in
  // the first column, one whitespace character and a lower-case letter. Whatever scores here
  // contains ":-", so PrologLexer gives it 1.0 as well.
  if (Contains(text, ":- object(") || Contains(text, ":- protocol(") ||
      Contains(text, ":- category(")) {
    return 1.0;
  }
  return directive.Search(text) ? 0.9 : 0.0;
}

double PrologLexer(std::string_view text) { return Contains(text, ":-") ? 1.0 : 0.0; }

double SLexer(std::string_view text) {
  // The character before the arrow must be a lower-case letter, digit, underscore, closing bracket
  // or whitespace, and the lookahead rejects "<--". So "x<-1" and "X <- 1" match, but "X<-1" does
  // not.
  static const Pattern assignment(R"([a-z0-9_\])\s]<-(?!-))");
  return assignment.Search(text) ? 0.11 : 0.0;
}

double RebolLexer(std::string_view text) {
  static const Pattern header_first(R"(^\s*REBOL\s*\[)", kIgnoreCase);
  static const Pattern header(R"(\s*REBOL\s*\[)", kIgnoreCase);
  // Match ties the header to the start of the text, with only whitespace before it, for the full
  // score. The Search below accepts a header after other text at half the score, so the stricter
  // test has to come first.
  if (header_first.Match(text)) return 1.0;
  return header.Search(text) ? 0.5 : 0.0;
}

double ResourceLexer(std::string_view text) { return text.starts_with("root:table") ? 1.0 : 0.0; }

double ScdocLexer(std::string_view text) {
  double result = 0;
  if (Contains(text, "\\*")) result += 0.01;
  if (Contains(text, "\\_")) result += 0.01;
  return Score(result);
}

double SuperColliderLexer(std::string_view text) {
  return Contains(text, "SinOsc") || Contains(text, "thisFunctionDef") ? 0.1 : 0.0;
}

// Only the part returned by Head is searched, so the needle further down in a long text has no
// effect.
double TalLexer(std::string_view text) { return Contains(Head(text, 500), "|0100") ? 1.0 : 0.0; }

double TclLexer(std::string_view text) { return ShebangMatches(text, "(tcl)") ? 1.0 : 0.0; }

double TeraTermLexer(std::string_view text) {
  // The pieces join into one pattern, so each line of words but the last must end in "|", or two
  // commands merge into one word. Shorter words may precede longer ones: on "crc16file" the
  // alternative "crc16" fails at the closing \\b and the next one is tried. Common words such as
  // "if", "end" and "for" are in the list, so ordinary prose matches too and a hit is worth only
  // 0.01.
  static const Pattern command(
      "(?i)\\b("
      "basename|beep|bplusrecv|bplussend|break|bringupbox|callmenu|changedir|checksum16|"
      "checksum16file|checksum32|checksum32file|checksum8|checksum8file|clearscreen|clipb2var|"
      "closesbox|closett|code2str|connect|continue|crc16|crc16file|crc32|crc32file|cygconnect|"
      "delpassword|dirname|dirnamebox|disconnect|dispstr|do|else|elseif|enablekeyb|end|endif|"
      "enduntil|endwhile|exec|execcmnd|exit|expandenv|fileclose|fileconcat|filecopy|filecreate|"
      "filedelete|filelock|filemarkptr|filenamebox|fileopen|fileread|filereadln|filerename|"
      "filesearch|fileseek|fileseekback|filestat|filestrseek|filestrseek2|filetruncate|"
      "fileunlock|filewrite|filewriteln|findclose|findfirst|findnext|flushrecv|foldercreate|"
      "folderdelete|foldersearch|for|getdate|getdir|getenv|getfileattr|gethostname|getipv4addr|"
      "getipv6addr|getmodemstatus|getpassword|getspecialfolder|gettime|gettitle|getttdir|getver|"
      "if|ifdefined|include|inputbox|int2str|intdim|ispassword|kmtfinish|kmtget|kmtrecv|kmtsend|"
      "listbox|loadkeymap|logautoclosemode|logclose|loginfo|logopen|logpause|logrotate|logstart|"
      "logwrite|loop|makepath|messagebox|mpause|next|passwordbox|pause|quickvanrecv|quickvansend|"
      "random|recvln|regexoption|restoresetup|return|rotateleft|rotateright|scprecv|scpsend|send|"
      "sendbreak|sendbroadcast|sendfile|sendkcode|sendln|sendlnbroadcast|sendlnmulticast|"
      "sendmulticast|setbaud|setdate|setdebug|setdir|setdlgpos|setdtr|setecho|setenv|setexitcode|"
      "setfileattr|setflowctrl|setmulticastname|setpassword|setrts|setspeed|setsync|settime|"
      "settitle|show|showtt|sprintf|sprintf2|statusbox|str2code|str2int|strcompare|strconcat|"
      "strcopy|strdim|strinsert|strjoin|strlen|strmatch|strremove|strreplace|strscan|strspecial|"
      "strsplit|strtrim|testlink|then|tolower|toupper|unlink|until|uptime|var2clipb|wait|"
      "wait4all|waitevent|waitln|waitn|waitrecv|waitregex|while|xmodemrecv|xmodemsend|yesnobox|"
      "ymodemrecv|ymodemsend|zmodemrecv|zmodemsend)\\b");
  return command.Search(text) ? 0.01 : 0.0;
}

double CoqLexer(std::string_view text) {
  return Contains(text, "Qed") && Contains(text, "Proof") ? 1.0 : 0.0;
}

double UcodeLexer(std::string_view text) {
  double result = 0;
  if (Contains(text, "endsuspend")) result += 0.1;
  if (Contains(text, "endrepeat")) result += 0.1;
  if (Contains(text, ":=")) result += 0.01;
  // "end" is found inside "endrepeat" and "endsuspend" too, so next to either of those "procedure"
  // alone earns this point.
  if (Contains(text, "procedure") && Contains(text, "end")) result += 0.01;
  // The first needle is a backslash followed by self, the second a forward slash followed by self.
  // Both must occur, and together they outweigh all the other signs, which add up to 0.22.
  if (Contains(text, "\\self") && Contains(text, "/self")) result += 0.5;
  return Score(result);
}

double UrbiscriptLexer(std::string_view text) {
  double result = 0;
  if (Contains(text, "freezeif")) result += 0.05;
  if (Contains(text, "waituntil")) result += 0.05;
  return Score(result);
}

double VCLLexer(std::string_view text) {
  if (text.starts_with("vcl 4.0;")) return 1.0;
  // The leading newline in the needle makes the version stand at the start of a line, which leaves
  // room for comments above it. The first line has no newline before it and is covered by the
  // starts_with test.
  return Contains(Head(text, 1000), "\nvcl 4.0;") ? 0.9 : 0.0;
}

double VCLSnippetLexer(std::string_view) { return 0.0; }

double WoWTocLexer(std::string_view text) {
  static const Pattern interface(R"((?i)^(##)( *)(Interface)( *)(:)( *)(.*?)( *)$)");
  static const Pattern version(R"((\d+)(\d{2})(\d{2}))");
  double result = 0;
  const std::optional<Found> match = interface.SearchFound(text);
  // Group 7 is the value after the colon. It needs at least five digits, as \d+ must leave two
  // pairs: "100207" splits into 10, 02 and 07, while "1234" fails. Testing match first keeps Group
  // from being called on an empty optional.
  if (match && version.Match(match->Group(text, 7))) result += 0.8;
  // For these needles casefold() differs from ASCII lowering only in U+1E9A, folded to "a\u02be".
  const std::string casefolded = Lower(text);
  // Searching the lowered copy lets ".LUA" count like ".lua". Either needle adds the 0.1 once.
  if (Contains(casefolded, ".lua") || Contains(casefolded, ".lu\u1e9a")) result += 0.1;
  if (Contains(casefolded, ".xml")) result += 0.05;
  return Score(result);
}

}  // namespace murvex::syntax::guess
