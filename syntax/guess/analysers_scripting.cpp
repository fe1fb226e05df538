// The text heuristics of Pygments' lexers in its modules algebra, asm, basic, bdd, business, c_cpp, c_like, matlab, modula2, perl, scripting, sql.
#include "syntax/gen/analysers.h"
#include "syntax/guess/analyse.h"

namespace murvex::syntax::guess {

double GAPConsoleLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double GAPLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double Ca65Lexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double GasLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double NasmLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double TasmLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double BBCBasicLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double CbmBasicV2Lexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double QBasicLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double BddLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double OpenEdgeLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double CLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double CppLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double SwigLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double MatlabLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double OctaveLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double ScilabLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double Modula2Lexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double Perl6Lexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double PerlLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double EasytrieveLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double HybrisLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double JclLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double RexxLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double MySqlLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double SqlLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

double TransactSqlLexer(std::string_view text) {
  (void)text;
  return 0.0;  // TO WRITE
}

}  // namespace murvex::syntax::guess
