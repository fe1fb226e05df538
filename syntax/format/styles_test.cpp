/*
 * Checks the style registry from end to end: which names exist, what each style looks like when
 * rendered, and whether one style stays readable on dark and light terminals. A style goes from
 * FindStyle to Style::Prepare, and the prepared style is then given to formatters along with the
 * fixture's tokens and text, or has its resolved entries examined one by one. The fixture is
 * constant and shared, while token sources are built anew for each formatter call. Expected output
 * is compared exactly for the 24-bit terminal formatter only; the others just have to avoid an
 * error.
 */
#include "syntax/format/styles.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/capture.h"
#include "syntax/format/formatter.h"
#include "syntax/format/test_tokens.h"

namespace murvex::syntax {
namespace {

using murvex::testing::Capture;
using testing::VectorTokens;
using T = TokenType;

// Pins the whole list, so adding, dropping or renaming a style fails here until the list is
// changed too. The order matters as well, because vectors compare element by element and
// StyleNames() sorts by character code, not by dictionary rules: "hr_high_contrast" comes before
// "hrdark" since '_' is below 'd', and "doom-one" comes before "doom-one2" since a prefix sorts
// first.
TEST(StylesTest, TheFortyFiveNamesAndNoOthers) {
  EXPECT_EQ(StyleNames(), (std::vector<std::string_view>{"abap",
                                                         "algol",
                                                         "algol_nu",
                                                         "arduino",
                                                         "autumn",
                                                         "base16-snazzy",
                                                         "borland",
                                                         "bw",
                                                         "colorful",
                                                         "doom-one",
                                                         "doom-one2",
                                                         "dracula",
                                                         "emacs",
                                                         "friendly",
                                                         "fruity",
                                                         "github",
                                                         "hr_high_contrast",
                                                         "hrdark",
                                                         "igor",
                                                         "lovelace",
                                                         "manni",
                                                         "monokai",
                                                         "monokailight",
                                                         "murphy",
                                                         "native",
                                                         "nord",
                                                         "onesenterprise",
                                                         "paraiso-dark",
                                                         "paraiso-light",
                                                         "pastie",
                                                         "perldoc",
                                                         "pygments",
                                                         "rainbow_dash",
                                                         "rrt",
                                                         "solarized-dark",
                                                         "solarized-dark256",
                                                         "solarized-light",
                                                         "swapoff",
                                                         "tango",
                                                         "trac",
                                                         "vim",
                                                         "vs",
                                                         "vulcan",
                                                         "xcode",
                                                         "xcode-dark"}));
  // Near misses that must not resolve. The lookup neither folds case nor trims spaces, so
  // "Pygments" and "monokai " miss although "pygments" and "monokai" are registered. "default" is
  // Pygments' own name for its default style, but here that style goes by "pygments" and has no
  // alias.
  for (const char* name : {"default", "Pygments", "monokai ", "", "gruvbox-dark"}) {
    EXPECT_EQ(FindStyle(name), nullptr) << name;
  }
}

// A small Python file's tokens, with types whose family is the same in
// Pygments' taxonomy and ours.
const std::vector<VectorTokens::Item> kFixture = {
    {T::Keyword, "def"},
    {T::Text, " "},
    {T::NameFunction, "f"},
    {T::Punctuation, "():"},
    {T::TextWhitespace, "\n"},
    {T::Text, "    "},
    {T::CommentSingle, "# c"},
    {T::TextWhitespace, "\n"},
    {T::KeywordConstant, "None"},
    {T::Operator, "+"},
    {T::LiteralStringDouble, "\"s\""},
    {T::LiteralNumberInteger, "1"},
    {T::NameBuiltin, "len"},
    {T::NameClass, "C"},
    {T::LiteralStringDoc, "'''d'''"},
    {T::CommentPreproc, "#if"},
    {T::GenericDeleted, "-"},
    {T::Error, "$"},
    {T::TextWhitespace, "\n"},
};

// Every style renders the fixture in 24-bit colour exactly as a model of
// the inheritance rules, run over Pygments' own style classes (and over our
// table for the styles that are ours), renders it.
TEST(StylesTest, EveryStyleRendersAFile) {
  // One row for each of the 45 registered styles. The loop below runs over these rows and not over
  // StyleNames(), so a new style needs a row here as well as its name in the test above; without
  // one its rendering would go unchecked. Adjacent string literals are joined by the language, so
  // the places where a row is broken mean nothing, even where the break falls inside a colour
  // sequence.
  const struct {
    const char* style;
    // The exact bytes for the fixture. A styled token is wrapped on its own: bold, italic or
    // underline first, then colour, then background, the text, and a reset. In the "pygments" row
    // "def" becomes ESC[1m, ESC[38;2;0;128;0m, def, ESC[0m, which is bold #008000. In the
    // "borland" row "$" has both 38;2;166;23;23 and 48;2;227;210;210, so #a61717 on #e3d2d2. A
    // token with no attributes is written bare, without a reset, and newlines stay outside the
    // sequences. Neighbours with equal attributes are not merged, as "-" and "$" show in
    // "base16-snazzy".
    const char* want;
  } cases[] = {
      {"abap",
       "\x1b[38;2;0;0;255mdef\x1b[0m \x1b[38;2;0;0;0mf\x1b[0m():\n    "
       "\x1b[3m\x1b[38;2;136;136;136m# "
       "c\x1b[0m\n\x1b[38;2;0;0;255mNone\x1b[0m+\x1b[38;2;85;170;34m\"s\"\x1b[0m\x1b[38;2;51;170;"
       "255m1\x1b[0m\x1b[38;2;0;0;0mlen\x1b[0m\x1b[38;2;0;0;0mC\x1b[0m\x1b[38;2;85;170;34m'''d'''"
       "\x1b[0m\x1b[3m\x1b[38;2;136;136;136m#if\x1b[0m-\x1b[38;2;255;0;0m$\x1b[0m\n"},
      {"algol",
       "\x1b[1m\x1b[4mdef\x1b[0m \x1b[1m\x1b[3m\x1b[38;2;102;102;102mf\x1b[0m():\n    "
       "\x1b[3m\x1b[38;2;136;136;136m# "
       "c\x1b[0m\n\x1b[1m\x1b[4mNone\x1b[0m+\x1b[3m\x1b[38;2;102;102;102m\"s\"\x1b[0m1\x1b[1m\x1b["
       "3mlen\x1b[0m\x1b[1m\x1b[3m\x1b[38;2;102;102;102mC\x1b[0m\x1b[3m\x1b[38;2;102;102;102m'''d''"
       "'\x1b[0m\x1b[1m\x1b[38;2;136;136;136m#if\x1b[0m-$\n"},
      {"algol_nu",
       "\x1b[1mdef\x1b[0m \x1b[1m\x1b[3m\x1b[38;2;102;102;102mf\x1b[0m():\n    "
       "\x1b[3m\x1b[38;2;136;136;136m# "
       "c\x1b[0m\n\x1b[1mNone\x1b[0m+\x1b[3m\x1b[38;2;102;102;102m\"s\"\x1b[0m1\x1b[1m\x1b["
       "3mlen\x1b[0m\x1b[1m\x1b[3m\x1b[38;2;102;102;102mC\x1b[0m\x1b[3m\x1b[38;2;102;102;102m'''d''"
       "'\x1b[0m\x1b[1m\x1b[38;2;136;136;136m#if\x1b[0m-$\n"},
      {"arduino",
       "\x1b[38;2;114;142;0mdef\x1b[0m \x1b[38;2;211;84;0mf\x1b[0m():\n    \x1b[38;2;149;165;166m# "
       "c\x1b[0m\n\x1b[38;2;0;151;157mNone\x1b[0m\x1b[38;2;114;142;0m+\x1b[0m\x1b[38;2;127;140;"
       "141m\"s\"\x1b[0m\x1b[38;2;138;123;82m1\x1b[0m\x1b[38;2;114;142;0mlen\x1b[0m\x1b[38;2;67;79;"
       "84mC\x1b[0m\x1b[38;2;127;140;141m'''d'''\x1b[0m\x1b[38;2;114;142;0m#if\x1b[0m-\x1b[38;2;"
       "166;23;23m$\x1b[0m\n"},
      {"autumn",
       "\x1b[38;2;0;0;170mdef\x1b[0m \x1b[38;2;0;170;0mf\x1b[0m():\n    \x1b[3m\x1b[38;2;170;170"
       ";170m# c\x1b[0m\n\x1b[38;2;0;0;170mNone\x1b[0m+\x1b[38;2;170;85;0m\"s\"\x1b[0m\x1b[38;2;"
       "0;153;153m1\x1b[0m\x1b[38;2;0;170;170mlen\x1b[0m\x1b[4m\x1b[38;2;0;170;0mC\x1b[0m\x1b[38"
       ";2;170;85;0m'''d'''\x1b[0m\x1b[38;2;76;131;23m#if\x1b[0m\x1b[38;2;170;0;0m-\x1b[0m\x1b[3"
       "8;2;255;0;0m\x1b[48;2;255;170;170m$\x1b[0m\n"},
      {"base16-snazzy",
       "\x1b[38;2;255;106;193mdef\x1b[0m "
       "\x1b[38;2;87;199;255mf\x1b[0m\x1b[38;2;226;228;229m():\x1b[0m\n    \x1b[38;2;120;120;126m# "
       "c\x1b[0m\n\x1b[38;2;255;159;67mNone\x1b[0m\x1b[38;2;255;106;193m+\x1b[0m\x1b[38;2;90;247;"
       "142m\"s\"\x1b[0m\x1b[38;2;255;159;67m1\x1b[0m\x1b[38;2;255;92;87mlen\x1b[0m\x1b[38;2;243;"
       "249;157mC\x1b[0m\x1b[38;2;90;247;142m'''d'''\x1b[0m\x1b[38;2;243;249;157m#if\x1b[0m\x1b[38;"
       "2;255;92;87m-\x1b[0m\x1b[38;2;255;92;87m$\x1b[0m\n"},
      {"borland",
       "\x1b[1m\x1b[38;2;0;0;128mdef\x1b[0m f():\n    \x1b[3m\x1b[38;2;0;136;0m# c\x1b[0m\n\x1b["
       "1m\x1b[38;2;0;0;128mNone\x1b[0m+\x1b[38;2;0;0;255m\"s\"\x1b[0m\x1b[38;2;0;0;255m1\x1b[0m"
       "lenC\x1b[38;2;0;0;255m'''d'''\x1b[0m\x1b[38;2;0;128;128m#if\x1b[0m\x1b[38;2;0;0;0m\x1b[4"
       "8;2;255;221;221m-\x1b[0m\x1b[38;2;166;23;23m\x1b[48;2;227;210;210m$\x1b[0m\n"},
      {"bw",
       "\x1b[1mdef\x1b[0m f():\n    \x1b[3m# "
       "c\x1b[0m\n\x1b[1mNone\x1b[0m+\x1b[3m\"s\"\x1b[0m1len\x1b[1mC\x1b[0m\x1b[3m'''d'''\x1b[0m#"
       "if-$\n"},
      {"colorful",
       "\x1b[1m\x1b[38;2;0;136;0mdef\x1b[0m \x1b[1m\x1b[38;2;0;102;187mf\x1b[0m():\n    \x1b[38;"
       "2;136;136;136m# c\x1b[0m\n\x1b[1m\x1b[38;2;0;136;0mNone\x1b[0m\x1b[38;2;51;51;51m+\x1b[0"
       "m\x1b[48;2;255;240;240m\"s\"\x1b[0m\x1b[1m\x1b[38;2;0;0;221m1\x1b[0m\x1b[38;2;0;112;32ml"
       "en\x1b[0m\x1b[1m\x1b[38;2;187;0;102mC\x1b[0m\x1b[38;2;221;68;34m\x1b[48;2;255;240;240m''"
       "'d'''\x1b[0m\x1b[38;2;85;119;153m#if\x1b[0m\x1b[38;2;160;0;0m-\x1b[0m\x1b[38;2;255;0;0m"
       "\x1b[48;2;255;170;170m$\x1b[0m\n"},
      {"doom-one",
       "\x1b[38;2;81;175;239mdef\x1b[0m \x1b[38;2;198;120;221mf\x1b[0m():\n    "
       "\x1b[38;2;91;98;104m# "
       "c\x1b[0m\n\x1b[38;2;169;161;225mNone\x1b[0m\x1b[38;2;81;175;239m+\x1b[0m\x1b[38;2;152;190;"
       "101m\"s\"\x1b[0m\x1b[38;2;218;133;72m1\x1b[0m\x1b[38;2;198;120;221mlen\x1b[0m\x1b[38;2;236;"
       "190;123mC\x1b[0m\x1b[38;2;131;137;141m'''d'''\x1b[0m\x1b[38;2;81;175;239m#if\x1b[0m\x1b[38;"
       "2;255;108;107m-\x1b[0m\x1b[38;2;255;108;107m$\x1b[0m\n"},
      {"doom-one2",
       "\x1b[1m\x1b[38;2;198;120;221mdef\x1b[0m \x1b[38;2;81;175;239mf\x1b[0m():\n    "
       "\x1b[3m\x1b[38;2;127;133;144m# "
       "c\x1b[0m\n\x1b[1m\x1b[38;2;218;133;72mNone\x1b[0m\x1b[38;2;198;120;221m+\x1b[0m\x1b[38;2;"
       "152;190;101m\"s\"\x1b[0m\x1b[38;2;218;133;72m1\x1b[0m\x1b[38;2;81;175;239mlen\x1b[0m\x1b["
       "1m\x1b[38;2;236;190;123mC\x1b[0m\x1b[3m\x1b[38;2;131;137;141m'''d'''\x1b[0m\x1b[38;2;198;"
       "120;221m#if\x1b[0m\x1b[38;2;255;108;107m-\x1b[0m\x1b[38;2;255;108;107m$\x1b[0m\n"},
      {"dracula",
       "\x1b[38;2;255;121;198mdef\x1b[0m\x1b[38;2;248;248;242m \x1b[0m\x1b[38;2;80;250;123mf\x1b"
       "[0m\x1b[38;2;248;248;242m():\x1b[0m\n\x1b[38;2;248;248;242m    \x1b[0m\x1b[38;2;98;114;1"
       "64m# c\x1b[0m\n\x1b[38;2;255;121;198mNone\x1b[0m\x1b[38;2;255;121;198m+\x1b[0m\x1b[38;2;"
       "189;147;249m\"s\"\x1b[0m\x1b[38;2;255;184;108m1\x1b[0m\x1b[3m\x1b[38;2;139;233;253mlen"
       "\x1b[0m\x1b[38;2;80;250;123mC\x1b[0m\x1b[38;2;189;147;249m'''d'''\x1b[0m\x1b[38;2;255;12"
       "1;198m#if\x1b[0m\x1b[38;2;139;8;11m-\x1b[0m\x1b[38;2;248;248;242m$\x1b[0m\n"},
      {"emacs",
       "\x1b[1m\x1b[38;2;170;34;255mdef\x1b[0m \x1b[38;2;0;160;0mf\x1b[0m():\n    \x1b[3m\x1b[38"
       ";2;0;136;0m# c\x1b[0m\n\x1b[1m\x1b[38;2;170;34;255mNone\x1b[0m\x1b[38;2;102;102;102m+"
       "\x1b[0m\x1b[38;2;187;68;68m\"s\"\x1b[0m\x1b[38;2;102;102;102m1\x1b[0m\x1b[38;2;170;34;25"
       "5mlen\x1b[0m\x1b[38;2;0;0;255mC\x1b[0m\x1b[3m\x1b[38;2;187;68;68m'''d'''\x1b[0m\x1b[38;2"
       ";0;136;0m#if\x1b[0m\x1b[38;2;160;0;0m-\x1b[0m$\n"},
      {"friendly",
       "\x1b[1m\x1b[38;2;0;112;32mdef\x1b[0m \x1b[38;2;6;40;126mf\x1b[0m():\n    \x1b[3m\x1b[38;"
       "2;96;160;176m# c\x1b[0m\n\x1b[1m\x1b[38;2;0;112;32mNone\x1b[0m\x1b[38;2;102;102;102m+"
       "\x1b[0m\x1b[38;2;64;112;160m\"s\"\x1b[0m\x1b[38;2;64;160;112m1\x1b[0m\x1b[38;2;0;112;32m"
       "len\x1b[0m\x1b[1m\x1b[38;2;14;132;181mC\x1b[0m\x1b[3m\x1b[38;2;64;112;160m'''d'''\x1b[0m"
       "\x1b[38;2;0;112;32m#if\x1b[0m\x1b[38;2;160;0;0m-\x1b[0m$\n"},
      {"fruity",
       "\x1b[1m\x1b[38;2;251;102;10mdef\x1b[0m \x1b[1m\x1b[38;2;255;0;134mf\x1b[0m():\n    \x1b["
       "3m\x1b[38;2;0;136;0m\x1b[48;2;15;20;15m# c\x1b[0m\n\x1b[1m\x1b[38;2;251;102;10mNone\x1b["
       "0m+\x1b[38;2;0;134;210m\"s\"\x1b[0m\x1b[1m\x1b[38;2;0;134;247m1\x1b[0mlenC\x1b[38;2;0;13"
       "4;210m'''d'''\x1b[0m\x1b[1m\x1b[3m\x1b[38;2;255;0;7m\x1b[48;2;15;20;15m#if\x1b[0m-$\n"},
      {"github",
       "\x1b[1m\x1b[38;2;0;0;0mdef\x1b[0m \x1b[1m\x1b[38;2;153;0;0mf\x1b[0m():\n    \x1b[3m\x1b["
       "38;2;153;153;136m# c\x1b[0m\n\x1b[1m\x1b[38;2;0;0;0mNone\x1b[0m\x1b[1m\x1b[38;2;0;0;0m+"
       "\x1b[0m\x1b[38;2;221;17;68m\"s\"\x1b[0m\x1b[38;2;0;153;153m1\x1b[0m\x1b[38;2;0;134;179ml"
       "en\x1b[0m\x1b[1m\x1b[38;2;68;85;136mC\x1b[0m\x1b[38;2;221;17;68m'''d'''\x1b[0m\x1b[1m"
       "\x1b[38;2;153;153;153m#if\x1b[0m\x1b[38;2;0;0;0m\x1b[48;2;255;221;221m-\x1b[0m\x1b[38;2;"
       "166;23;23m\x1b[48;2;227;210;210m$\x1b[0m\n"},
      {"hr_high_contrast",
       "\x1b[1m\x1b[38;2;255;255;0mdef\x1b[0m \x1b[1m\x1b[38;2;255;255;255mf\x1b[0m():\n    "
       "\x1b[38;2;91;255;91m# "
       "c\x1b[0m\n\x1b[1m\x1b[38;2;255;255;0mNone\x1b[0m\x1b[38;2;255;255;255m+\x1b[0m\x1b[38;2;"
       "255;128;255m\"s\"\x1b[0m\x1b[38;2;255;128;255m1\x1b[0m\x1b[38;2;0;255;255mlen\x1b[0m\x1b["
       "1m\x1b[38;2;0;255;255mC\x1b[0m\x1b[38;2;255;128;255m'''d'''\x1b[0m\x1b[38;2;255;255;0m#"
       "if\x1b[0m\x1b[1m\x1b[38;2;255;80;80m-\x1b[0m\x1b[1m\x1b[38;2;255;255;255m\x1b[48;2;255;0;"
       "0m$\x1b[0m\n"},
      {"hrdark",
       "\x1b[38;2;255;99;111mdef\x1b[0m \x1b[38;2;166;190;157mf\x1b[0m():\n    "
       "\x1b[3m\x1b[38;2;130;139;150m# "
       "c\x1b[0m\n\x1b[38;2;255;160;122mNone\x1b[0m\x1b[38;2;255;99;111m+\x1b[0m\x1b[38;2;166;190;"
       "157m\"s\"\x1b[0m\x1b[38;2;255;160;122m1\x1b[0m\x1b[38;2;255;160;122mlen\x1b[0m\x1b[1m\x1b["
       "38;2;88;161;221mC\x1b[0m\x1b[38;2;166;190;157m'''d'''\x1b[0m\x1b[38;2;255;212;121m#if\x1b["
       "0m\x1b[38;2;255;99;111m-\x1b[0m\x1b[38;2;255;99;111m$\x1b[0m\n"},
      {"igor",
       "\x1b[38;2;0;0;255mdef\x1b[0m \x1b[38;2;195;78;0mf\x1b[0m():\n    "
       "\x1b[3m\x1b[38;2;255;0;0m# "
       "c\x1b[0m\n\x1b[38;2;0;0;255mNone\x1b[0m+\x1b[38;2;0;156;0m\"s\"\x1b[0m1len\x1b[38;2;0;117;"
       "117mC\x1b[0m\x1b[38;2;0;156;0m'''d'''\x1b[0m\x1b[3m\x1b[38;2;255;0;0m#if\x1b[0m-$\n"},
      {"lovelace",
       "\x1b[38;2;40;56;176mdef\x1b[0m \x1b[38;2;120;88;64mf\x1b[0m\x1b[38;2;136;136;136m():\x1b"
       "[0m\n    \x1b[3m\x1b[38;2;136;136;136m# c\x1b[0m\n\x1b[3m\x1b[38;2;68;68;68mNone\x1b[0m"
       "\x1b[38;2;102;102;102m+\x1b[0m\x1b[38;2;184;56;56m\"s\"\x1b[0m\x1b[38;2;68;68;68m1\x1b[0"
       "m\x1b[38;2;56;128;56mlen\x1b[0m\x1b[38;2;40;112;136mC\x1b[0m\x1b[3m\x1b[38;2;184;88;32m'"
       "''d'''\x1b[0m\x1b[38;2;40;152;112m#if\x1b[0m\x1b[38;2;192;40;40m-\x1b[0m\x1b[48;2;168;72"
       ";168m$\x1b[0m\n"},
      {"manni",
       "\x1b[1m\x1b[38;2;0;102;153mdef\x1b[0m \x1b[38;2;204;0;255mf\x1b[0m():\n    \x1b[3m\x1b[3"
       "8;2;0;153;255m# c\x1b[0m\n\x1b[1m\x1b[38;2;0;102;153mNone\x1b[0m\x1b[38;2;85;85;85m+\x1b"
       "[0m\x1b[38;2;204;51;0m\"s\"\x1b[0m\x1b[38;2;255;102;0m1\x1b[0m\x1b[38;2;51;102;102mlen"
       "\x1b[0m\x1b[1m\x1b[38;2;0;170;136mC\x1b[0m\x1b[3m\x1b[38;2;204;51;0m'''d'''\x1b[0m\x1b[3"
       "8;2;0;153;153m#if\x1b[0m\x1b[48;2;255;204;204m-\x1b[0m\x1b[38;2;170;0;0m\x1b[48;2;255;17"
       "0;170m$\x1b[0m\n"},
      {"monokai",
       "\x1b[38;2;102;217;239mdef\x1b[0m "
       "\x1b[38;2;166;226;46mf\x1b[0m\x1b[38;2;248;248;242m():\x1b[0m\n    \x1b[38;2;117;113;94m# "
       "c\x1b[0m\n\x1b[38;2;102;217;239mNone\x1b[0m\x1b[38;2;249;38;114m+\x1b[0m\x1b[38;2;230;219;"
       "116m\"s\"\x1b[0m\x1b[38;2;174;129;255m1\x1b[0m\x1b[38;2;248;248;242mlen\x1b[0m\x1b[38;2;"
       "166;226;46mC\x1b[0m\x1b[38;2;230;219;116m'''d'''\x1b[0m\x1b[38;2;117;113;94m#if\x1b[0m\x1b["
       "38;2;249;38;114m-\x1b[0m\x1b[38;2;150;0;80m\x1b[48;2;30;0;16m$\x1b[0m\n"},
      {"monokailight",
       "\x1b[38;2;0;168;200mdef\x1b[0m \x1b[38;2;117;175;0mf\x1b[0m():\n    \x1b[38;2;117;113;94m# "
       "c\x1b[0m\n\x1b[38;2;0;168;200mNone\x1b[0m\x1b[38;2;249;38;114m+\x1b[0m\x1b[38;2;216;130;"
       "0m\"s\"\x1b[0m\x1b[38;2;174;129;255m1\x1b[0mlen\x1b[38;2;117;175;0mC\x1b[0m\x1b[38;2;216;"
       "130;0m'''d'''\x1b[0m\x1b[38;2;117;113;94m#if\x1b[0m\x1b[38;2;249;38;114m-\x1b[0m\x1b[38;2;"
       "150;0;80m\x1b[48;2;30;0;16m$\x1b[0m\n"},
      {"murphy",
       "\x1b[1m\x1b[38;2;34;136;153mdef\x1b[0m \x1b[1m\x1b[38;2;85;238;221mf\x1b[0m():\n    \x1b"
       "[3m\x1b[38;2;102;102;102m# c\x1b[0m\n\x1b[1m\x1b[38;2;34;136;153mNone\x1b[0m\x1b[38;2;51"
       ";51;51m+\x1b[0m\x1b[48;2;224;224;255m\"s\"\x1b[0m\x1b[1m\x1b[38;2;102;102;255m1\x1b[0m"
       "\x1b[38;2;0;119;34mlen\x1b[0m\x1b[1m\x1b[38;2;238;153;238mC\x1b[0m\x1b[38;2;221;68;34m"
       "\x1b[48;2;224;224;255m'''d'''\x1b[0m\x1b[38;2;85;119;153m#if\x1b[0m\x1b[38;2;160;0;0m-"
       "\x1b[0m\x1b[38;2;255;0;0m\x1b[48;2;255;170;170m$\x1b[0m\n"},
      {"native",
       "\x1b[1m\x1b[38;2;110;191;38mdef\x1b[0m \x1b[38;2;113;173;255mf\x1b[0m():\n    \x1b[3m"
       "\x1b[38;2;171;171;171m# c\x1b[0m\n\x1b[1m\x1b[38;2;110;191;38mNone\x1b[0m+\x1b[38;2;237;"
       "157;19m\"s\"\x1b[0m\x1b[38;2;81;178;253m1\x1b[0m\x1b[38;2;47;188;205mlen\x1b[0m\x1b[4m"
       "\x1b[38;2;113;173;255mC\x1b[0m\x1b[38;2;237;157;19m'''d'''\x1b[0m\x1b[1m\x1b[38;2;205;40"
       ";40m#if\x1b[0m\x1b[38;2;210;35;35m-\x1b[0m\x1b[38;2;166;23;23m\x1b[48;2;227;210;210m$"
       "\x1b[0m\n"},
      {"nord",
       "\x1b[1m\x1b[38;2;129;161;193mdef\x1b[0m\x1b[38;2;216;222;233m \x1b[0m\x1b[38;2;136;192;2"
       "08mf\x1b[0m\x1b[38;2;236;239;244m():\x1b[0m\n\x1b[38;2;216;222;233m    \x1b[0m\x1b[3m"
       "\x1b[38;2;97;110;135m# c\x1b[0m\n\x1b[1m\x1b[38;2;129;161;193mNone\x1b[0m\x1b[1m\x1b[38;"
       "2;129;161;193m+\x1b[0m\x1b[38;2;163;190;140m\"s\"\x1b[0m\x1b[38;2;180;142;173m1\x1b[0m"
       "\x1b[38;2;129;161;193mlen\x1b[0m\x1b[38;2;143;188;187mC\x1b[0m\x1b[38;2;97;110;135m'''d'"
       "''\x1b[0m\x1b[3m\x1b[38;2;94;129;172m#if\x1b[0m\x1b[38;2;191;97;106m-\x1b[0m\x1b[38;2;19"
       "1;97;106m$\x1b[0m\n"},
      {"onesenterprise",
       "\x1b[38;2;255;0;0mdef\x1b[0m \x1b[38;2;0;0;255mf\x1b[0m\x1b[38;2;255;0;0m():\x1b[0m\n    "
       "\x1b[38;2;0;128;0m# "
       "c\x1b[0m\n\x1b[38;2;255;0;0mNone\x1b[0m\x1b[38;2;255;0;0m+\x1b[0m\x1b[38;2;0;0;0m\"s\"\x1b["
       "0m\x1b[38;2;0;0;0m1\x1b[0m\x1b[38;2;0;0;255mlen\x1b[0m\x1b[38;2;0;0;255mC\x1b[0m\x1b[38;2;"
       "0;0;0m'''d'''\x1b[0m\x1b[38;2;150;50;0m#if\x1b[0m-\x1b[38;2;255;0;0m$\x1b[0m\n"},
      {"paraiso-dark",
       "\x1b[38;2;129;91;164mdef\x1b[0m\x1b[38;2;231;233;219m \x1b[0m\x1b[38;2;6;182;239mf\x1b[0"
       "m\x1b[38;2;231;233;219m():\x1b[0m\n\x1b[38;2;231;233;219m    \x1b[0m\x1b[38;2;119;110;11"
       "3m# c\x1b[0m\n\x1b[38;2;129;91;164mNone\x1b[0m\x1b[38;2;91;196;191m+\x1b[0m\x1b[38;2;72;"
       "182;133m\"s\"\x1b[0m\x1b[38;2;249;155;21m1\x1b[0m\x1b[38;2;231;233;219mlen\x1b[0m\x1b[38"
       ";2;254;196;24mC\x1b[0m\x1b[38;2;119;110;113m'''d'''\x1b[0m\x1b[38;2;119;110;113m#if\x1b["
       "0m\x1b[38;2;239;97;85m-\x1b[0m\x1b[38;2;239;97;85m$\x1b[0m\n"},
      {"paraiso-light",
       "\x1b[38;2;129;91;164mdef\x1b[0m\x1b[38;2;47;30;46m \x1b[0m\x1b[38;2;6;182;239mf\x1b[0m"
       "\x1b[38;2;47;30;46m():\x1b[0m\n\x1b[38;2;47;30;46m    \x1b[0m\x1b[38;2;141;134;135m# c"
       "\x1b[0m\n\x1b[38;2;129;91;164mNone\x1b[0m\x1b[38;2;91;196;191m+\x1b[0m\x1b[38;2;72;182;1"
       "33m\"s\"\x1b[0m\x1b[38;2;249;155;21m1\x1b[0m\x1b[38;2;47;30;46mlen\x1b[0m\x1b[38;2;254;1"
       "96;24mC\x1b[0m\x1b[38;2;141;134;135m'''d'''\x1b[0m\x1b[38;2;141;134;135m#if\x1b[0m\x1b[3"
       "8;2;239;97;85m-\x1b[0m\x1b[38;2;239;97;85m$\x1b[0m\n"},
      {"pastie",
       "\x1b[1m\x1b[38;2;0;136;0mdef\x1b[0m \x1b[1m\x1b[38;2;0;102;187mf\x1b[0m():\n    \x1b[38;"
       "2;136;136;136m# c\x1b[0m\n\x1b[1m\x1b[38;2;0;136;0mNone\x1b[0m+\x1b[38;2;221;34;0m\x1b[4"
       "8;2;255;240;240m\"s\"\x1b[0m\x1b[1m\x1b[38;2;0;0;221m1\x1b[0m\x1b[38;2;0;51;136mlen\x1b["
       "0m\x1b[1m\x1b[38;2;187;0;102mC\x1b[0m\x1b[38;2;221;34;0m\x1b[48;2;255;240;240m'''d'''"
       "\x1b[0m\x1b[1m\x1b[38;2;204;0;0m#if\x1b[0m\x1b[38;2;0;0;0m\x1b[48;2;255;221;221m-\x1b[0m"
       "\x1b[38;2;166;23;23m\x1b[48;2;227;210;210m$\x1b[0m\n"},
      {"perldoc",
       "\x1b[1m\x1b[38;2;139;0;139mdef\x1b[0m \x1b[38;2;0;139;69mf\x1b[0m():\n    \x1b[38;2;34;1"
       "39;34m# c\x1b[0m\n\x1b[1m\x1b[38;2;139;0;139mNone\x1b[0m+\x1b[38;2;205;85;85m\"s\"\x1b[0"
       "m\x1b[38;2;180;82;205m1\x1b[0m\x1b[38;2;101;139;0mlen\x1b[0m\x1b[1m\x1b[38;2;0;139;69mC"
       "\x1b[0m\x1b[38;2;205;85;85m'''d'''\x1b[0m\x1b[38;2;30;136;155m#if\x1b[0m\x1b[38;2;170;0;"
       "0m-\x1b[0m\x1b[38;2;166;23;23m\x1b[48;2;227;210;210m$\x1b[0m\n"},
      {"pygments",
       "\x1b[1m\x1b[38;2;0;128;0mdef\x1b[0m \x1b[38;2;0;0;255mf\x1b[0m():\n    \x1b[3m\x1b[38;2;"
       "64;128;128m# c\x1b[0m\n\x1b[1m\x1b[38;2;0;128;0mNone\x1b[0m\x1b[38;2;102;102;102m+\x1b[0"
       "m\x1b[38;2;186;33;33m\"s\"\x1b[0m\x1b[38;2;102;102;102m1\x1b[0m\x1b[38;2;0;128;0mlen\x1b"
       "[0m\x1b[1m\x1b[38;2;0;0;255mC\x1b[0m\x1b[3m\x1b[38;2;186;33;33m'''d'''\x1b[0m\x1b[38;2;1"
       "88;122;0m#if\x1b[0m\x1b[38;2;160;0;0m-\x1b[0m$\n"},
      {"rainbow_dash",
       "\x1b[1m\x1b[38;2;44;93;205mdef\x1b[0m\x1b[38;2;77;77;77m \x1b[0m\x1b[1m\x1b[38;2;255;128"
       ";0mf\x1b[0m():\n\x1b[38;2;77;77;77m    \x1b[0m\x1b[3m\x1b[38;2;0;128;255m# c\x1b[0m\n"
       "\x1b[1m\x1b[38;2;44;93;205mNone\x1b[0m\x1b[38;2;44;93;205m+\x1b[0m\x1b[38;2;0;204;102m\""
       "s\"\x1b[0m\x1b[1m\x1b[38;2;89;24;187m1\x1b[0m\x1b[1m\x1b[38;2;89;24;187mlen\x1b[0m\x1b[4"
       "m\x1b[38;2;77;77;77mC\x1b[0m\x1b[3m\x1b[38;2;0;204;102m'''d'''\x1b[0m\x1b[38;2;0;128;255"
       "m#if\x1b[0m\x1b[38;2;77;77;77m\x1b[48;2;255;204;204m-\x1b[0m\x1b[38;2;255;255;255m\x1b[4"
       "8;2;204;0;0m$\x1b[0m\n"},
      {"rrt",
       "\x1b[38;2;255;0;0mdef\x1b[0m \x1b[38;2;255;255;0mf\x1b[0m():\n    \x1b[38;2;0;255;0m# "
       "c\x1b[0m\n\x1b[38;2;255;0;0mNone\x1b[0m+\x1b[38;2;135;206;235m\"s\"\x1b[0m1lenC\x1b[38;2;"
       "135;206;235m'''d'''\x1b[0m\x1b[38;2;229;229;229m#if\x1b[0m-$\n"},
      {"solarized-dark",
       "\x1b[38;2;133;153;0mdef\x1b[0m \x1b[38;2;38;139;210mf\x1b[0m():\n    "
       "\x1b[3m\x1b[38;2;88;110;117m# "
       "c\x1b[0m\n\x1b[38;2;42;161;152mNone\x1b[0m\x1b[38;2;88;110;117m+\x1b[0m\x1b[38;2;42;161;"
       "152m\"s\"\x1b[0m\x1b[38;2;42;161;152m1\x1b[0m\x1b[38;2;38;139;210mlen\x1b[0m\x1b[38;2;38;"
       "139;210mC\x1b[0m\x1b[38;2;88;110;117m'''d'''\x1b[0m\x1b[38;2;211;54;130m#if\x1b[0m\x1b[38;"
       "2;220;50;47m-\x1b[0m\x1b[38;2;131;148;150m\x1b[48;2;220;50;47m$\x1b[0m\n"},
      {"solarized-dark256",
       "\x1b[38;2;95;135;0mdef\x1b[0m \x1b[38;2;0;135;255mf\x1b[0m():\n    "
       "\x1b[3m\x1b[38;2;88;88;88m# "
       "c\x1b[0m\n\x1b[38;2;215;95;0mNone\x1b[0m\x1b[38;2;138;138;138m+\x1b[0m\x1b[38;2;0;175;"
       "175m\"s\"\x1b[0m\x1b[38;2;0;175;175m1\x1b[0m\x1b[38;2;0;135;255mlen\x1b[0m\x1b[38;2;0;135;"
       "255mC\x1b[0m\x1b[38;2;0;175;175m'''d'''\x1b[0m\x1b[38;2;95;135;0m#if\x1b[0m\x1b[38;2;215;0;"
       "0m-\x1b[0m\x1b[38;2;215;0;0m$\x1b[0m\n"},
      {"solarized-light",
       "\x1b[38;2;133;153;0mdef\x1b[0m \x1b[38;2;38;139;210mf\x1b[0m():\n    "
       "\x1b[3m\x1b[38;2;147;161;161m# "
       "c\x1b[0m\n\x1b[38;2;42;161;152mNone\x1b[0m\x1b[38;2;147;161;161m+\x1b[0m\x1b[38;2;42;161;"
       "152m\"s\"\x1b[0m\x1b[38;2;42;161;152m1\x1b[0m\x1b[38;2;38;139;210mlen\x1b[0m\x1b[38;2;38;"
       "139;210mC\x1b[0m\x1b[38;2;147;161;161m'''d'''\x1b[0m\x1b[38;2;211;54;130m#if\x1b[0m\x1b[38;"
       "2;220;50;47m-\x1b[0m\x1b[38;2;101;123;131m\x1b[48;2;220;50;47m$\x1b[0m\n"},
      {"swapoff",
       "\x1b[1m\x1b[38;2;0;128;160mdef\x1b[0m \x1b[38;2;0;96;248mf\x1b[0m():\n    "
       "\x1b[3m\x1b[38;2;128;128;128m# "
       "c\x1b[0m\n\x1b[1m\x1b[38;2;192;88;0mNone\x1b[0m+\x1b[38;2;32;136;0m\"s\"\x1b[0m\x1b[38;2;"
       "192;88;0m1\x1b[0m\x1b[38;2;176;58;176mlen\x1b[0m\x1b[1m\x1b[38;2;0;96;248mC\x1b[0m\x1b[38;"
       "2;32;136;0m'''d'''\x1b[0m\x1b[38;2;192;88;0m#if\x1b[0m\x1b[38;2;224;48;0m-\x1b[0m\x1b[38;2;"
       "224;48;0m$\x1b[0m\n"},
      {"tango",
       "\x1b[1m\x1b[38;2;32;74;135mdef\x1b[0m \x1b[38;2;0;0;0mf\x1b[0m\x1b[1m\x1b[38;2;0;0;0m():"
       "\x1b[0m\n    \x1b[3m\x1b[38;2;143;89;2m# c\x1b[0m\n\x1b[1m\x1b[38;2;32;74;135mNone\x1b[0"
       "m\x1b[1m\x1b[38;2;206;92;0m+\x1b[0m\x1b[38;2;78;154;6m\"s\"\x1b[0m\x1b[1m\x1b[38;2;0;0;2"
       "07m1\x1b[0m\x1b[38;2;32;74;135mlen\x1b[0m\x1b[38;2;0;0;0mC\x1b[0m\x1b[3m\x1b[38;2;143;89"
       ";2m'''d'''\x1b[0m\x1b[3m\x1b[38;2;143;89;2m#if\x1b[0m\x1b[38;2;164;0;0m-\x1b[0m\x1b[38;2"
       ";164;0;0m$\x1b[0m\n"},
      {"trac",
       "\x1b[1mdef\x1b[0m \x1b[1m\x1b[38;2;153;0;0mf\x1b[0m():\n    \x1b[3m\x1b[38;2;153;153;136"
       "m# c\x1b[0m\n\x1b[1mNone\x1b[0m\x1b[1m+\x1b[0m\x1b[38;2;187;136;68m\"s\"\x1b[0m\x1b[38;2"
       ";0;153;153m1\x1b[0m\x1b[38;2;153;153;153mlen\x1b[0m\x1b[1m\x1b[38;2;68;85;136mC\x1b[0m"
       "\x1b[38;2;187;136;68m'''d'''\x1b[0m\x1b[1m\x1b[38;2;153;153;153m#if\x1b[0m\x1b[38;2;0;0;"
       "0m\x1b[48;2;255;221;221m-\x1b[0m\x1b[38;2;166;23;23m\x1b[48;2;227;210;210m$\x1b[0m\n"},
      {"vim",
       "\x1b[38;2;205;205;0mdef\x1b[0m f():\n    \x1b[38;2;0;0;128m# "
       "c\x1b[0m\n\x1b[38;2;205;205;0mNone\x1b[0m\x1b[38;2;51;153;204m+\x1b[0m\x1b[38;2;205;0;"
       "0m\"s\"\x1b[0m\x1b[38;2;205;0;205m1\x1b[0m\x1b[38;2;205;0;205mlen\x1b[0m\x1b[38;2;0;205;"
       "205mC\x1b[0m\x1b[38;2;205;0;0m'''d'''\x1b[0m\x1b[38;2;0;0;128m#if\x1b[0m\x1b[38;2;205;0;0m-"
       "\x1b[0m\x1b[38;2;204;204;204m$\x1b[0m\n"},
      {"vs",
       "\x1b[38;2;0;0;255mdef\x1b[0m f():\n    \x1b[38;2;0;128;0m# "
       "c\x1b[0m\n\x1b[38;2;0;0;255mNone\x1b[0m+\x1b[38;2;163;21;21m\"s\"\x1b[0m1len\x1b[38;2;43;"
       "145;175mC\x1b[0m\x1b[38;2;163;21;21m'''d'''\x1b[0m\x1b[38;2;0;0;255m#if\x1b[0m-$\n"},
      {"vulcan",
       "\x1b[1m\x1b[38;2;255;95;31mdef\x1b[0m \x1b[38;2;87;199;255mf\x1b[0m():\n    "
       "\x1b[3m\x1b[38;2;107;107;115m# "
       "c\x1b[0m\n\x1b[1m\x1b[38;2;255;180;84mNone\x1b[0m\x1b[38;2;255;143;64m+\x1b[0m\x1b[38;2;"
       "230;192;123m\"s\"\x1b[0m\x1b[38;2;255;180;84m1\x1b[0m\x1b[38;2;255;143;64mlen\x1b[0m\x1b["
       "1m\x1b[38;2;87;199;255mC\x1b[0m\x1b[38;2;230;192;123m'''d'''\x1b[0m\x1b[38;2;255;143;64m#"
       "if\x1b[0m\x1b[38;2;240;113;120m-\x1b[0m\x1b[38;2;240;113;120m$\x1b[0m\n"},
      {"xcode",
       "\x1b[38;2;169;13;145mdef\x1b[0m \x1b[38;2;0;0;0mf\x1b[0m():\n    \x1b[38;2;23;117;0m# "
       "c\x1b[0m\n\x1b[38;2;169;13;145mNone\x1b[0m\x1b[38;2;0;0;0m+\x1b[0m\x1b[38;2;196;26;"
       "22m\"s\"\x1b[0m\x1b[38;2;28;1;206m1\x1b[0m\x1b[38;2;169;13;145mlen\x1b[0m\x1b[38;2;63;110;"
       "117mC\x1b[0m\x1b[38;2;196;26;22m'''d'''\x1b[0m\x1b[38;2;99;56;32m#if\x1b[0m-\x1b[38;2;0;0;"
       "0m$\x1b[0m\n"},
      {"xcode-dark",
       "\x1b[1m\x1b[38;2;252;95;163mdef\x1b[0m \x1b[38;2;103;183;164mf\x1b[0m():\n    "
       "\x1b[38;2;108;121;134m# "
       "c\x1b[0m\n\x1b[1m\x1b[38;2;252;95;163mNone\x1b[0m\x1b[38;2;255;255;255m+\x1b[0m\x1b[38;2;"
       "252;106;93m\"s\"\x1b[0m\x1b[38;2;208;191;105m1\x1b[0m\x1b[38;2;208;168;255mlen\x1b[0m\x1b["
       "38;2;93;216;255mC\x1b[0m\x1b[38;2;252;106;93m'''d'''\x1b[0m\x1b[38;2;253;143;63m#if\x1b["
       "0m\x1b[38;2;252;106;93m-\x1b[0m\x1b[38;2;252;106;93m$\x1b[0m\n"},
  };
  // The row type has no name, so auto is the way to refer to it. The EXPECT checks in the body let
  // the loop go on to the next style, while a failed ASSERT leaves the whole test and the rows
  // after it are not tried.
  for (const auto& c : cases) {
    // Adds the style's name to any failure in this pass, including those from the loop over
    // formatters, whose own message gives only the formatter.
    SCOPED_TRACE(c.style);
    const StyleDef* def = FindStyle(c.style);
    // Must be fatal, since the next step dereferences the pointer. It fails when a row names a
    // style that is in neither table, for instance after a rename.
    ASSERT_NE(def, nullptr);
    // Entries are parsed here and not when the program starts, so this is where a misspelt word or
    // a repeated type in a style's table comes to light. The style is prepared once per row and
    // then used by all the formatter calls below.
    Result<Style> style = Style::Prepare(*def);
    ASSERT_TRUE(style.ok()) << style.message();
    // The token source and the text argument both come from kFixture, so the tokens and the source
    // text given to the formatter belong together. Changing the fixture changes the expected bytes
    // of every row.
    VectorTokens tokens(kFixture);
    // Capture hands the lambda a writer and returns what was written to it as a string. Comparing
    // that string with a C string compares contents, so the whole output has to match, down to the
    // last newline.
    EXPECT_EQ(Capture([&](FdWriter& out) {
                return FindFormatter("terminal16m")(out, style.value(), tokens,
                                                    testing::TextOf(kFixture));
              }),
              c.want);
    // And every other formatter takes the style without an error.
    for (const std::string_view name : FormatterNames()) {
      // A new source for each formatter, so nothing an earlier call did to its source carries
      // over. The names come from FormatterNames(), which means that a formatter added to that
      // list is tried with every style here without a change to this test.
      VectorTokens again(kFixture);
      const std::string out = Capture([&](FdWriter& o) {
        return FindFormatter(name)(o, style.value(), again, testing::TextOf(kFixture));
      });
      // Only the start of the output is examined, because the formatters' formats differ and have
      // no expected text here. The fixture's own text starts with "def", so a formatter that
      // merely copies its input cannot be mistaken for one that reports an error. The output is
      // added to the message so that a failure shows what was reported.
      EXPECT_FALSE(out.starts_with("error: ")) << name << ": " << out;
    }
  }
}

// WCAG relative luminance of an sRGB colour.
double Luminance(Colour c) {
  // Undoes the sRGB transfer curve for one channel, because luminance is a weighted sum of linear
  // light and not of the stored byte values. The result runs from 0 for byte 0 to 1 for byte 255.
  const auto channel = [](uint8_t v) {
    // The divisor has to be a floating-point number: with an integer 255 every byte below 255
    // would give 0.
    const double s = v / 255.0;
    // The curve is a straight line near black and a power above it. The limit falls between bytes
    // 10 and 11: 10 / 255 is about 0.0392 and takes the line, giving about 0.0030, while 11 / 255
    // is about 0.0431 and takes the power, giving about 0.0033.
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  // The weights add up to 1, so black gives 0 and white gives 1, and the contrast checks below
  // rely on these two ends. Green counts most and blue least: pure blue reaches only 0.0722.
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// The fallback style must read on any terminal: it paints no background,
// every colour it sets keeps a contrast of 3:1 against black and white, and
// none becomes one of the 8-colour terminal's colours that vanish on a dark
// or a light background (black, dark blue, yellow, white and their bright
// forms but blue and magenta).
TEST(StylesTest, SwapoffReadsOnDarkAndLightTerminals) {
  const StyleDef* def = FindStyle("swapoff");
  ASSERT_NE(def, nullptr);
  // Prepared in the same way as for rendering, so the checks below see attributes after
  // inheritance and not the words of the table.
  Result<Style> style = Style::Prepare(*def);
  ASSERT_TRUE(style.ok()) << style.message();
  // A page background would replace the terminal's own, and the contrast figures against black and
  // white would then say nothing about what the reader sees.
  EXPECT_EQ(style.value().page_background(), std::nullopt);
  EXPECT_EQ(style.value().page_colour(), std::nullopt);
  // No entry serves Text, not even by fallback, so plain text keeps the terminal's own foreground,
  // which the user's setup already pairs with its background. An entry for Text would also pass
  // its attributes on to other types. The effect shows in this style's row above, where the
  // spaces, "():" and "+" are written bare.
  EXPECT_EQ(style.value().Slot(T::Text), -1);
  // Goes through every resolved entry, not just the types the fixture happens to use, so a colour
  // that no rendered sample shows is held to the same limits.
  for (const Style::Resolved& r : style.value().entries()) {
    SCOPED_TRACE(TokenTypeLabel(r.type));
    // Comes before the skip below, so that an entry with a background but no colour is caught too.
    EXPECT_EQ(r.attributes.background, std::nullopt);
    // An entry may set only bold or italic. It then keeps the terminal's foreground and there is
    // nothing to measure, and the optional must not be dereferenced without a value.
    if (!r.attributes.colour) continue;
    // Both contrast checks use this one figure. Together they allow luminance from 0.10 to 0.30:
    // dark enough for white paper, light enough for a black screen. The keyword colour #0080a0 has
    // about 0.180 and sits near the middle.
    const double l = Luminance(*r.attributes.colour);
    // WCAG contrast is (lighter + 0.05) / (darker + 0.05). Black has luminance 0, so the divisor
    // is 0.05 and a ratio of 3 needs a luminance of at least 0.10. #0080a0 gives about 0.230 /
    // 0.05 = 4.6. Pure blue, at 0.0722, would give 2.44 and fail, although it reads well on white.
    EXPECT_GE((l + 0.05) / 0.05, 3.0) << ColourHex(*r.attributes.colour) << " on black";
    // Against white the colour is the darker side, so the formula turns round: 1 + 0.05 goes on
    // top, and a ratio of 3 needs a luminance of at most 0.30. #0080a0 gives 1.05 / 0.230, again
    // about 4.6. Pure yellow, at about 0.928, would give 1.07 and fail, although it stands out on
    // black.
    EXPECT_GE(1.05 / (l + 0.05), 3.0) << ColourHex(*r.attributes.colour) << " on white";
    // The contrast of the 24-bit value is not enough, because a terminal with few colours shows
    // the nearest entry of its own palette instead. A colour that passes both ratios could still
    // be mapped to one that is hard to read, so the mapped number is checked separately.
    const int ansi = NearestAnsi16(*r.attributes.colour);
    // In the usual ANSI order these are red, green, magenta and cyan, then bright black, bright
    // red, bright blue and bright magenta. The numbers refused are 0, 3, 4, 7, 10, 11, 14 and 15,
    // so bright green and bright cyan are out as well, while plain green and cyan are allowed.
    // When a table colour fails here, a small change of shade may move it to a different nearest
    // entry, but the new shade must still pass both ratios above.
    EXPECT_TRUE(ansi == 1 || ansi == 2 || ansi == 5 || ansi == 6 || ansi == 8 || ansi == 9 ||
                ansi == 12 || ansi == 13)
        << ColourHex(*r.attributes.colour) << " is terminal colour " << ansi;
  }
}

}  // namespace
}  // namespace murvex::syntax
