// The text heuristics of Pygments' lexers in its modules configs, diff, dotnet, html, installers, javascript, markup, php, python, rdf, ruby, shell, special, templates, testing, textfmts.
#include "syntax/gen/analysers.h"
#include "syntax/guess/analyse.h"

namespace murvex::syntax::guess {

double IniLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double RegeditLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double SingularityLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double DiffLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double CSharpAspxLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double FSharpLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double NemerleLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double VbNetAspxLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double VbNetLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double DtdLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double HtmlLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double XmlLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double XsltLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double SourcesListLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double LassoLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double ObjectiveJLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double GroffLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double RstLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double TexLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double PhpLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double NumPyLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double Python2Lexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double PythonLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double TurtleLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double RubyLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double BashLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double ExeclineLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double TextLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double CssDjangoLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double CssErbLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double CssGenshiLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double CssPhpLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double CssSmartyLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double DjangoLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double ErbLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double EvoqueHtmlLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double EvoqueLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double EvoqueXmlLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double GenshiLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double HtmlDjangoLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double HtmlGenshiLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double HtmlPhpLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double HtmlSmartyLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double JavascriptDjangoLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double JavascriptErbLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double JavascriptGenshiLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double JavascriptPhpLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double JavascriptSmartyLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double JspLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double LassoCssLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double LassoHtmlLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double LassoJavascriptLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double LassoXmlLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double MasonLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double RhtmlLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double SmartyLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double SqlJinjaLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double SspLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double TeaTemplateLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double VelocityLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double VelocityXmlLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double XmlDjangoLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double XmlErbLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double XmlPhpLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double XmlSmartyLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double GherkinLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double HttpLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double NotmuchLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

}  // namespace murvex::syntax::guess
