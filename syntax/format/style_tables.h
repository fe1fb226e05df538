// The two tables behind the style registry (styles.h): ours, and those
// generated from Pygments at build time. Each is constant-initialised, so
// nothing runs before main.
#pragma once

#include <span>

#include "syntax/format/style.h"

namespace murvex::syntax {

extern constinit const std::span<const StyleDef> kOurStyles;       // styles_ours.cpp
extern constinit const std::span<const StyleDef> kPygmentsStyles;  // generated

}  // namespace murvex::syntax
