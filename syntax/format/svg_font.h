// The font that svg images embed, so that they look the same everywhere: a
// subset of DejaVu Sans Mono as WOFF2, made at build time by
// syntax/gen/svg_font.py (which lists what it covers). Constant data in the
// program image: nothing reads it until an image is written.
#pragma once

#include <string_view>

namespace murvex::syntax {

// The WOFF2 font in base64, ready for a data URL.
std::string_view SvgFontWoff2Base64();

}  // namespace murvex::syntax
