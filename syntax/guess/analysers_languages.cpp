// The text heuristics of Pygments' lexers in its modules actionscript, asc, dalvik, dsls, ecl, esoteric, ezhil, forth, gdscript, graphics, haxe, hdl, idl, inferno, int_fiction, julia, jvm, lisp, make, maxima, modeling, nix, oberon, objective, parsers, pawn, prolog, r, rebol, resource, scdoc, supercollider, tal, tcl, teraterm, theorem, unicon, urbi, varnish, wowtoc.
#include "syntax/gen/analysers.h"
#include "syntax/guess/analyse.h"

namespace murvex::syntax::guess {

double ActionScript3Lexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double ActionScriptLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double AscLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double SmaliLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double RslLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double ECLLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double BrainfuckLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double EzhilLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double ForthLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double GDScriptLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double PovrayLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double HaxeLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double VerilogLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double IDLLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double LimboLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double Inform6Lexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double Tads3Lexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double JuliaLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double GroovyLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double JasminLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double HyLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double CMakeLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double MakefileLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double MaximaLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double BugsLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double JagsLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double StanLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double NixLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double ComponentPascalLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double GeneratedObjectiveCVariant(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double LogosLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double AntlrActionScriptLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double AntlrCSharpLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double AntlrCppLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double AntlrJavaLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double AntlrLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double AntlrObjectiveCLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double AntlrPerlLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double AntlrPythonLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double AntlrRubyLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double RagelCLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double RagelCppLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double RagelDLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double RagelEmbeddedLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double RagelJavaLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double RagelObjectiveCLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double RagelRubyLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double PawnLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double LogtalkLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double PrologLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double SLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double RebolLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double ResourceLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double ScdocLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double SuperColliderLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double TalLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double TclLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double TeraTermLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double CoqLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double UcodeLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double UrbiscriptLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double VCLLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double VCLSnippetLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double WoWTocLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

}  // namespace murvex::syntax::guess
