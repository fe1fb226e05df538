// The text heuristics of Pygments' lexers in its modules configs, diff, dotnet, html, installers,
// javascript, markup, php, python, rdf, ruby, shell, special, templates, testing, textfmts.
#include "syntax/gen/analysers.h"
#include "syntax/guess/analyse.h"

namespace murvex::syntax::guess {
namespace {

// The index in characters of byte offset at (Python's str.find result).
size_t CharIndex(std::string_view text, size_t at) { return CharCount(text.substr(0, at)); }

// The score of a template language inside HTML or XML, from the template
// language's own: rv = Template.analyse_text(text) - 0.01, then 0.5 more for
// an HTML doctype (0.4 for what looks like XML).
double InHtml(double template_score, std::string_view text) {
  // With no template marks at all an HTML page gives 0.0 - 0.01 + 0.5 = 0.49, just under
  // HtmlLexer's 0.5, so a plain page stays with the plain lexer. Without a doctype rv can be
  // -0.01, hence Score.
  double rv = template_score - 0.01;
  if (HtmlDoctypeMatches(text)) rv += 0.5;
  return Score(rv);
}
double InXml(double template_score, std::string_view text) {
  // The same trick against XmlLexer's 0.45: XML without template marks gives 0.39, while one mark
  // worth 0.1 already lifts it to 0.49.
  double rv = template_score - 0.01;
  if (LooksLikeXml(text)) rv += 0.4;
  return Score(rv);
}

// Python's str.isalnum(): not empty, and every character a letter or a number.
bool IsAlnum(std::string_view s) {
  // \z and not $, which would also match before a final line feed: GroffLexer passes "a\n" for the
  // text ".a\n", and that must fail.
  static const Pattern alnum(R"([\p{L}\p{N}]+\z)");
  return alnum.Match(s);
}

// What Genshi's markup adds to a score: ${...} and py: attributes.
double GenshiMarks(std::string_view text) {
  // Without kDotAll the dot stops at a line feed, so the expression has to close on the line where
  // it opens.
  static const Pattern expr(R"(\$\{.*?\})");
  static const Pattern attr(R"(py:(.*?)=["'])");
  double rv = 0.0;
  if (expr.Search(text)) rv += 0.2;
  if (attr.Search(text)) rv += 0.2;
  return rv;
}

// '<%' and '%>' in the text: the tags of ERB, JSP and their kin.
bool HasErbTags(std::string_view text) { return Contains(text, "<%") && Contains(text, "%>"); }

}  // namespace

double IniLexer(std::string_view text) {
  // A byte offset: under three characters, "[" and "]" cannot both fit in more bytes.
  const size_t npos = text.find('\n');
  // A first line of "[]" has its line feed at 2 and is turned down, "[a]" at 3 is the shortest
  // that passes. The check also keeps npos - 1 below from wrapping round on an empty line.
  if (npos == std::string_view::npos || npos < 3) return 0.0;
  return text[0] == '[' && text[npos - 1] == ']' ? 1.0 : 0.0;
}

double RegeditLexer(std::string_view text) {
  return text.starts_with("Windows Registry Editor") ? 1.0 : 0.0;
}

double SingularityLexer(std::string_view text) {
  static const Pattern keyword(R"(\b(?:osversion|includecmd|mirrorurl)\b)", kIgnoreCase);
  static const Pattern section(
      R"((%(?:pre|post|setup|environment|help|labels|test|runscript|files|startscript))(\s*))");
  // Both marks together give 0.99, never 1.0, so GuessLexer goes on to ask the lexers that follow.
  double result = 0;
  if (keyword.Search(text)) result += 0.5;
  if (section.Search(text)) result += 0.49;
  return Score(result);
}

double DiffLexer(std::string_view text) {
  if (text.starts_with("Index: ")) return 1.0;
  if (text.starts_with("diff ")) return 1.0;
  // Short of 1.0, so a later lexer that is sure can still take the text.
  if (text.starts_with("--- ")) return 0.9;
  return 0.0;
}

double CSharpAspxLexer(std::string_view text) {
  static const Pattern page(R"(Page\s*Language="C#")", kIgnoreCase);
  static const Pattern script(R"(script[^>]+language=["']C#)", kIgnoreCase);
  // The first hit decides and the scores do not add up: a page directive outweighs a script tag
  // even where both are there.
  if (page.Search(text)) return 0.2;
  if (script.Search(text)) return 0.15;
  return 0.0;
}

double FSharpLexer(std::string_view text) {
  // Two weak hints: at most 0.1, which a real mark of nearly any other language outweighs.
  double result = 0;
  if (Contains(text, "|>")) result += 0.05;
  if (Contains(text, "<|")) result += 0.05;
  return Score(result);
}

double NemerleLexer(std::string_view text) {
  double result = 0;
  if (Contains(text, "@if")) result += 0.1;
  return Score(result);
}

double VbNetAspxLexer(std::string_view text) {
  static const Pattern page(R"(Page\s*Language="Vb")", kIgnoreCase);
  // The mirror of CSharpAspxLexer, with the same scores. As case is ignored, "VB" and "vb" both
  // match.
  static const Pattern script(R"(script[^>]+language=["']vb)", kIgnoreCase);
  if (page.Search(text)) return 0.2;
  if (script.Search(text)) return 0.15;
  return 0.0;
}

double VbNetLexer(std::string_view text) {
  // kMultiline lets ^ match at the start of every line, so imports or comments may come before the
  // keyword.
  static const Pattern start(R"(^\s*(#If|Module|Namespace))", kMultiline);
  return start.Search(text) ? 0.5 : 0.0;
}

double DtdLexer(std::string_view text) {
  // An XML document can carry these declarations in its own doctype. Such a text is left to
  // XmlLexer, and only bare declarations score here.
  if (!LooksLikeXml(text) &&
      (Contains(text, "<!ELEMENT") || Contains(text, "<!ATTLIST") || Contains(text, "<!ENTITY"))) {
    return 0.8;
  }
  return 0.0;
}

double HtmlLexer(std::string_view text) { return HtmlDoctypeMatches(text) ? 0.5 : 0.0; }

// Below HtmlLexer's 0.5, so a text that passes both tests goes to HTML.
double XmlLexer(std::string_view text) { return LooksLikeXml(text) ? 0.45 : 0.0; }

double XsltLexer(std::string_view text) {
  // 0.8 outweighs the 0.45 that XmlLexer gives the same text.
  return LooksLikeXml(text) && Contains(text, "<xsl") ? 0.8 : 0.0;
}

double SourcesListLexer(std::string_view text) {
  for (std::string_view line : SplitLines(text)) {
    line = Strip(line);
    // The blank after the word is part of the test: "debug" does not count. One such line anywhere
    // is enough.
    if (line.starts_with("deb ") || line.starts_with("deb-src ")) return 1.0;
  }
  return 0.0;
}

double LassoLexer(std::string_view text) {
  static const Pattern open(R"(<\?lasso)", kIgnoreCase);
  static const Pattern local(R"(local\()", kIgnoreCase);
  // The three marks can add up to 1.6, past the range that Analyse promises, so the sum has to go
  // through Score.
  double rv = 0.0;
  if (Contains(text, "bin/lasso9")) rv += 0.8;
  if (open.Search(text)) rv += 0.4;
  if (local.Search(text)) rv += 0.4;
  return Score(rv);
}

double ObjectiveJLexer(std::string_view text) {
  // The directive must open a line and be followed by blanks and then < or a quote; a bare
  // "@import name" does not count.
  static const Pattern directive(R"(^\s*@import\s+[<"])", kMultiline);
  return directive.Search(text) ? 1.0 : 0.0;
}

double GroffLexer(std::string_view text) {
  if (!text.starts_with('.')) return 0.0;
  if (text.starts_with(".\\\"")) return 1.0;
  if (text.starts_with(".TH ")) return 1.0;
  // Three characters, not bytes. The substr(1) below drops the leading dot, which is one byte. For
  // ".SH NAME" it leaves "SH", the blank after it is the fourth character, and the score is 0.9.
  const std::string_view head = Head(text, 3);
  if (!IsAlnum(head.substr(1))) return 0.0;
  // text[3] raises IndexError on a text of three characters or fewer.
  const std::string_view fourth = Head(text.substr(head.size()), 1);
  // Strip leaves nothing of a blank, so this asks for a fourth character that is whitespace; a
  // text that ends after the third gives 0.0.
  return !fourth.empty() && Strip(fourth).empty() ? 0.9 : 0.0;
}

double RstLexer(std::string_view text) {
  // Two dots open a directive or comment; a third makes it an ellipsis, which goes on to the title
  // test below.
  if (text.starts_with("..") && !text.substr(2).starts_with('.')) return 0.3;
  const size_t p1 = text.find('\n');
  if (p1 == std::string_view::npos) return 0.0;
  const size_t p2 = text.find('\n', p1 + 1);
  if (p2 == std::string_view::npos) return 0.0;
  // A title and an underline of the same length. In "Title\n=====\n" the line feeds are at 5 and
  // 11, and 5 * 2 + 1 = 11. Counting characters keeps this true for accented titles, where byte
  // offsets would differ. Of the underline only the first and last character are compared.
  if (CharIndex(text, p1) * 2 + 1 == CharIndex(text, p2) &&
      (text[p1 + 1] == '-' || text[p1 + 1] == '=') && text[p1 + 1] == text[p2 - 1]) {
    return 0.5;
  }
  return 0.0;
}

double TexLexer(std::string_view text) {
  for (std::string_view start : {"\\documentclass", "\\input", "\\documentstyle", "\\relax"}) {
    if (text.starts_with(start)) return 1.0;
  }
  return 0.0;
}

double PhpLexer(std::string_view text) {
  // The lookahead leaves out the XML declaration, so "<?xml" alone scores nothing while "<?php"
  // and "<?=" do.
  static const Pattern open(R"(<\?(?!xml))");
  if (ShebangMatches(text, "php")) return 1.0;
  double rv = 0.0;
  if (open.Search(text)) rv += 0.3;
  return Score(rv);
}

double NumPyLexer(std::string_view text) {
  const std::string_view ltext = Head(text, 1000);
  // Such a text mostly makes PythonLexer sure as well. NumPyLexer gets it because it comes first
  // in class-name order and a score of 1.0 ends the search.
  return (ShebangMatches(text, R"(pythonw?(3(\.\d)?)?)") || Contains(ltext, "import ")) &&
                 (Contains(ltext, "import numpy") || Contains(ltext, "from numpy import"))
             ? 1.0
             : 0.0;
}

double Python2Lexer(std::string_view text) {
  // The 2 is required here; a bare "python" in the shebang counts as Python 3 and is
  // PythonLexer's.
  return ShebangMatches(text, R"(pythonw?2(\.\d)?)") ? 1.0 : 0.0;
}

double PythonLexer(std::string_view text) {
  return ShebangMatches(text, R"(pythonw?(3(\.\d)?)?)") || Contains(Head(text, 1000), "import ")
             ? 1.0
             : 0.0;
}

double TurtleLexer(std::string_view text) {
  // The Python's loop over the four words, as one pattern.
  static const Pattern start(R"(^\s*(?:@base |BASE |@prefix |PREFIX ))");
  return start.Search(text) ? 0.80 : 0.0;
}

double RubyLexer(std::string_view text) {
  return ShebangMatches(text, R"(ruby(1\.\d)?)") ? 1.0 : 0.0;
}

double BashLexer(std::string_view text) {
  // The empty alternative stands for plain sh, beside bash and zsh.
  if (ShebangMatches(text, "(ba|z|)sh")) return 1.0;
  if (text.starts_with("$ ")) return 0.2;
  return 0.0;
}

double ExeclineLexer(std::string_view text) {
  return ShebangMatches(text, "execlineb") ? 1.0 : 0.0;
}

double TextLexer(std::string_view text) {
  (void)text;
  // Just above 0, so the plain lexer can still be chosen where the other heuristics find nothing.
  return 0.01;  // TextLexer.priority
}

// The 0.05 settles who wins on the same text: Django marks worth 0.4 give 0.35 here. On a tie this
// lexer would win, as "Css" sorts before "Django". The other Css and Javascript variants that take
// off 0.05 work alike.
double CssDjangoLexer(std::string_view text) { return Score(DjangoLexer(text) - 0.05); }

double CssErbLexer(std::string_view text) { return Score(ErbLexer(text) - 0.05); }

double CssGenshiLexer(std::string_view text) { return Score(GenshiLexer(text) - 0.05); }

double CssPhpLexer(std::string_view text) { return Score(PhpLexer(text) - 0.05); }

double CssSmartyLexer(std::string_view text) { return Score(SmartyLexer(text) - 0.05); }

double DjangoLexer(std::string_view text) {
  static const Pattern block(R"(\{%\s*(block|extends))");
  static const Pattern if_tag(R"(\{%\s*if\s*.*?%\})");
  static const Pattern variable(R"(\{\{.*?\}\})");
  // Each kind of tag counts once, however often it occurs, so the most a text can reach is 0.6.
  double rv = 0.0;
  if (block.Search(text)) rv += 0.4;
  if (if_tag.Search(text)) rv += 0.1;
  if (variable.Search(text)) rv += 0.1;
  return Score(rv);
}

double ErbLexer(std::string_view text) { return HasErbTags(text) ? 0.4 : 0.0; }

// The score is passed on unchanged, so the three Evoque lexers tie and their order in kGuessOrder
// decides.
double EvoqueHtmlLexer(std::string_view text) { return EvoqueLexer(text); }

double EvoqueLexer(std::string_view text) { return Contains(text, "$evoque") ? 1.0 : 0.0; }

double EvoqueXmlLexer(std::string_view text) { return EvoqueLexer(text); }

double GenshiLexer(std::string_view text) {
  // Plain XML gives 0.45 - 0.01 = 0.44 and stays with XmlLexer; one ${...} makes it 0.64. InXml is
  // not used, as it adds 0.4 and not XmlLexer's 0.45.
  return Score(GenshiMarks(text) + XmlLexer(text) - 0.01);
}

double HtmlDjangoLexer(std::string_view text) { return InHtml(DjangoLexer(text), text); }

double HtmlGenshiLexer(std::string_view text) {
  return Score(GenshiMarks(text) + HtmlLexer(text) - 0.01);
}

// A page with a doctype and "<?php" gives 0.3 - 0.01 + 0.5 = 0.79, over both HtmlLexer's 0.5 and
// PhpLexer's 0.3.
double HtmlPhpLexer(std::string_view text) { return InHtml(PhpLexer(text), text); }

double HtmlSmartyLexer(std::string_view text) { return InHtml(SmartyLexer(text), text); }

double JavascriptDjangoLexer(std::string_view text) { return Score(DjangoLexer(text) - 0.05); }

double JavascriptErbLexer(std::string_view text) { return Score(ErbLexer(text) - 0.05); }

double JavascriptGenshiLexer(std::string_view text) { return Score(GenshiLexer(text) - 0.05); }

// Nothing is taken off here, so this ties with PhpLexer and the order of asking decides.
double JavascriptPhpLexer(std::string_view text) { return PhpLexer(text); }

double JavascriptSmartyLexer(std::string_view text) { return Score(SmartyLexer(text) - 0.05); }

double JspLexer(std::string_view text) {
  // XML with tags gives -0.01 + 0.4 + 0.1 = 0.49, over XmlLexer's 0.45. Tags alone give 0.09, well
  // under ErbLexer's 0.4.
  double rv = 0.0 - 0.01;  // JavaLexer.analyse_text is Lexer's own: 0.0
  if (LooksLikeXml(text)) rv += 0.4;
  if (HasErbTags(text)) rv += 0.1;
  return Score(rv);
}

double LassoCssLexer(std::string_view text) {
  static const Pattern property(R"(\w+:[^;]+;)");
  // The deduction is won back by signs of CSS: "padding: 0;" hits both tests and ends 0.15 above
  // LassoLexer's own score.
  double rv = LassoLexer(text) - 0.05;
  if (property.Search(text)) rv += 0.1;
  if (Contains(text, "padding:")) rv += 0.1;
  return Score(rv);
}

double LassoHtmlLexer(std::string_view text) { return InHtml(LassoLexer(text), text); }

double LassoJavascriptLexer(std::string_view text) { return Score(LassoLexer(text) - 0.05); }

double LassoXmlLexer(std::string_view text) { return InXml(LassoLexer(text), text); }

double MasonLexer(std::string_view text) {
  static const Pattern closing(R"(</%(class|doc|init)>)");
  // kDotAll lets a component call run over several lines. It is a weak sign at 0.11, against the
  // closing tags, which are sure.
  static const Pattern component(R"(<&.+&>)", kDotAll);
  if (closing.Search(text)) return 1.0;
  if (component.Search(text)) return 0.11;
  return 0.0;
}

double RhtmlLexer(std::string_view text) { return InHtml(ErbLexer(text), text); }

double SmartyLexer(std::string_view text) {
  // No kDotAll here: the block has to open and close on one line to count, and the same holds for
  // foreach.
  static const Pattern if_tag(R"(\{if\s+.*?\}.*?\{/if\})");
  static const Pattern include(R"(\{include\s+file=.*?\})");
  static const Pattern foreach_block(R"(\{foreach\s+.*?\}.*?\{/foreach\})");
  static const Pattern variable(R"(\{\$.*?\})");
  double rv = 0.0;
  if (if_tag.Search(text)) rv += 0.15;
  if (include.Search(text)) rv += 0.15;
  if (foreach_block.Search(text)) rv += 0.15;
  if (variable.Search(text)) rv += 0.01;
  return Score(rv);
}

double SqlJinjaLexer(std::string_view text) {
  static const Pattern ref(R"(\{\{\s*ref\(.*\)\s*\}\})");
  static const Pattern source(R"(\{\{\s*source\(.*\)\s*\}\})");
  // The one pattern here that spans lines: it wants the whole macro up to its endmacro, and either
  // tag may have the dash that trims blanks.
  static const Pattern macro(R"(\{%-?\s*macro \w+\(.*\)\s*-?%\}\s+.*\s+\{%-?\s*endmacro\s*-?%\})",
                             kDotAll);
  double rv = 0.0;
  if (ref.Search(text)) rv += 0.4;
  if (source.Search(text)) rv += 0.25;
  if (macro.Search(text)) rv += 0.15;
  return Score(rv);
}

double SspLexer(std::string_view text) {
  static const Pattern val(R"(val \w+\s*:)");
  double rv = 0.0;
  if (val.Search(text)) rv += 0.6;
  if (LooksLikeXml(text)) rv += 0.2;
  if (HasErbTags(text)) rv += 0.1;
  return Score(rv);
}

// JspLexer's code, over TeaLangLexer's score, which is Lexer's own 0.0 as
// JavaLexer's is.
double TeaTemplateLexer(std::string_view text) { return JspLexer(text); }

double VelocityLexer(std::string_view text) {
  // The braces are optional, so #macro(...) and #{macro}(...) both count. The parentheses may be
  // empty, unlike those of if and foreach below, which need a condition.
  static const Pattern macro(R"(#\{?macro\}?\(.*?\).*?#\{?end\}?)", kDotAll);
  static const Pattern if_block(R"(#\{?if\}?\(.+?\).*?#\{?end\}?)", kDotAll);
  static const Pattern foreach_block(R"(#\{?foreach\}?\(.+?\).*?#\{?end\}?)", kDotAll);
  static const Pattern reference(R"(\$!?\{?[a-zA-Z_]\w*(\([^)]*\))?(\.\w+(\([^)]*\))?)*\}?)");
  double rv = 0.0;
  if (macro.Search(text)) rv += 0.25;
  if (if_block.Search(text)) rv += 0.15;
  if (foreach_block.Search(text)) rv += 0.15;
  // A lone $name is common in other languages, so it adds only 0.01, enough to break a tie.
  if (reference.Search(text)) rv += 0.01;
  return Score(rv);
}

double VelocityXmlLexer(std::string_view text) { return InXml(VelocityLexer(text), text); }

double XmlDjangoLexer(std::string_view text) { return InXml(DjangoLexer(text), text); }

double XmlErbLexer(std::string_view text) { return InXml(ErbLexer(text), text); }

double XmlPhpLexer(std::string_view text) { return InXml(PhpLexer(text), text); }

double XmlSmartyLexer(std::string_view text) { return InXml(SmartyLexer(text), text); }

double GherkinLexer(std::string_view text) {
  (void)text;
  return 0.0;  // the Python takes (self, text): the wrapped call raises TypeError
}

double HttpLexer(std::string_view text) {
  // The slash asks for a path after the method. CONNECT names a host and port instead, so it is
  // followed by a blank alone.
  for (std::string_view start : {"GET /", "POST /", "PUT /", "DELETE /", "HEAD /", "OPTIONS /",
                                 "TRACE /", "PATCH /", "CONNECT "}) {
    if (text.starts_with(start)) return 1.0;
  }
  return 0.0;
}

double NotmuchLexer(std::string_view text) { return text.starts_with("\fmessage{") ? 1.0 : 0.0; }

}  // namespace murvex::syntax::guess
