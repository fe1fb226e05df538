// UTF-8 decoding as the program's texts need it: strict (no overlong forms,
// no surrogates, nothing above U+10FFFF), one sequence at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace murvex {

// The length of the valid UTF-8 sequence at the start of s, which begins
// with a byte >= 0x80, with its code point in code; 0 when it is not one.
size_t Utf8SequenceLength(std::string_view s, uint32_t& code);

// The offset of the first byte of text that is not part of valid UTF-8;
// npos when text is valid throughout.
size_t FirstInvalidUtf8(std::string_view text);

}  // namespace murvex
