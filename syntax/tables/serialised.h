// Patterns compiled at build time: the PCRE2 patterns of every state of
// every shipped lexer, serialised by syntax/tools/serialise_patterns into the
// program image, so that preparing a state decodes bytes instead of
// compiling its patterns (about a hundred times cheaper).
//
// Layout, in 32-bit words of the byte order of the machine that builds it
// (pcre2_serialize_encode's blobs are in that order too, so the data is
// made for the program built beside it and is not portable):
//   uint32 kSerialisedMagic, which reads as another number in the other
//   byte order, so that such data is refused rather than misread;
//   uint32 lexer count L; uint32 first[L + 1]: index of each lexer's first
//   entry; then entries { uint32 offset, uint32 size, uint32 maps } from the
//   start of the data, one per state (size 0: none); then the blobs of
//   pcre2_serialize_encode, 8-byte aligned, each followed (at maps) by one
//   start map per rule: a byte of kStart*, then 32 bytes, a bit for each
//   byte that can begin a match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace murvex::syntax {

// The data's first word ("MVXP" as a little-endian word).
inline constexpr uint32_t kSerialisedMagic = 0x5058564d;

// The kinds of start map.
inline constexpr uint8_t kStartAnywhere = 0;  // any byte may begin a match
inline constexpr uint8_t kStartBytes = 1;     // only the bytes of the map
inline constexpr uint8_t kStartLine = 2;      // only at a line start (after LF or at
                                              // the subject's start)

// The embedded data; empty where none was built in.
std::span<const uint8_t> SerialisedPatterns();

// The serialised patterns of state s of shipped lexer index, or an empty
// span (then the patterns are compiled). A blob that does not fit the
// linked PCRE2 is refused by its decoder, and the patterns are compiled.
std::span<const uint8_t> SerialisedState(size_t lexer_index, size_t s,
                                         const uint8_t** maps = nullptr);

// The same over the serialised data d: empty where d does not begin with
// kSerialisedMagic or does not hold that state.
std::span<const uint8_t> SerialisedStateIn(std::span<const uint8_t> d, size_t lexer_index, size_t s,
                                           const uint8_t** maps = nullptr);

}  // namespace murvex::syntax
