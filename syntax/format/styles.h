// The registry of named colour styles: the 45 that MURVEX_HIGHLIGHT_STYLE
// may name. "pygments" is the default. 32 of them are taken from Pygments'
// style classes when murvex is built (syntax/gen/styles.py); the other 13
// are ours (styles_ours.cpp). All are constant data, parsed only when chosen.
#pragma once

#include <string_view>
#include <vector>

#include "syntax/format/style.h"

namespace murvex::syntax {

// The style registered under name, compared exactly; nullptr when none is.
const StyleDef* FindStyle(std::string_view name);

// The names of all registered styles, in ascending order.
std::vector<std::string_view> StyleNames();

}  // namespace murvex::syntax
