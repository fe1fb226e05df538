// The serialising tool runs before there are serialised patterns.
#include "syntax/tables/serialised.h"

namespace murvex::syntax {

std::span<const uint8_t> SerialisedPatterns() { return {}; }

}  // namespace murvex::syntax
