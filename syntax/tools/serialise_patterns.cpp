// Build tool: compiles the patterns of every state of every shipped lexer
// and writes them serialised (layout in syntax/tables/serialised.h) to OUTPUT.
//
//   serialise_patterns OUTPUT
//
// A state whose patterns do not compile gets no entry; the engine then
// compiles it at run time and reports the error there.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "syntax/engine/lexer_def.h"
#include "syntax/engine/runtime.h"
#include "syntax/lexer.h"
#include "syntax/tables/serialised.h"

using namespace murvex::syntax;

namespace {

void SetBit(uint8_t bits[32], uint32_t b) { bits[b / 8] |= static_cast<uint8_t>(1u << (b % 8)); }

pcre2_code* Compile(std::string_view pattern, uint32_t options) {
  int code = 0;
  PCRE2_SIZE offset = 0;
  return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &code,
                       &offset, nullptr);
}

// The bytes that can begin a match of re, from its first code unit or its
// start bitmap, added to bits; false when PCRE2 knows neither.
bool FirstBytes(const pcre2_code* re, uint8_t bits[32]) {
  uint32_t type = 0;
  pcre2_pattern_info(re, PCRE2_INFO_FIRSTCODETYPE, &type);
  if (type == 1) {
    uint32_t unit = 0;
    pcre2_pattern_info(re, PCRE2_INFO_FIRSTCODEUNIT, &unit);
    if (unit < 0x80) {
      SetBit(bits, unit);
      // The other case too: the caseless flag of the unit is not reported.
      if (unit >= 'a' && unit <= 'z') SetBit(bits, unit - 32);
      if (unit >= 'A' && unit <= 'Z') SetBit(bits, unit + 32);
      // A caseless ASCII letter can also begin a non-ASCII character's
      // other case (K and the Kelvin sign): any lead byte then.
      if ((unit | 32) >= 'a' && (unit | 32) <= 'z') {
        for (uint32_t b = 0xC0; b < 0x100; ++b) SetBit(bits, b);
      }
    } else {
      for (uint32_t b = 0x80; b < 0x100; ++b) SetBit(bits, b);
    }
    return true;
  }
  const uint8_t* map = nullptr;
  if (type != 0 || pcre2_pattern_info(re, PCRE2_INFO_FIRSTBITMAP, &map) != 0 || map == nullptr) {
    return false;
  }
  for (size_t i = 0; i < 32; ++i) bits[i] |= map[i];
  return true;
}

// Where a match of the pattern can begin, as PCRE2's study of the pattern
// compiled without anchoring finds it (a superset is fine: it only saves
// fewer calls): kStartBytes with the bytes that can begin it in bits,
// kStartLine when every branch begins with a multiline ^ (bits then all
// set), kStartAnywhere when any byte may or the pattern can match the empty
// string. The .* optimisation is off: it marks patterns that begin with .*
// as line-start ones, which holds for searching but not for the anchored
// matches the engine makes.
//
// PCRE2 gives up on a start bitmap where the pattern begins with a
// Unicode property such as \d, \s or \w under UCP. Those differ from their
// ASCII forms only on characters beyond ASCII, so the bitmap of the pattern
// compiled without UCP, with every byte from 0x80 added, is a superset.
uint8_t StartBytes(std::string_view pattern, uint32_t options, uint8_t bits[32]) {
  std::memset(bits, 0, 32);
  const uint32_t compile = (EngineCompileOptions() & ~(PCRE2_ANCHORED | PCRE2_NO_START_OPTIMIZE)) |
                           PcreOptions(options) | PCRE2_NO_DOTSTAR_ANCHOR;
  pcre2_code* re = Compile(pattern, compile);
  if (re == nullptr) return kStartAnywhere;
  int32_t empty = 1;
  uint32_t type = 0;
  uint32_t newline = 0;
  pcre2_pattern_info(re, PCRE2_INFO_MATCHEMPTY, &empty);
  pcre2_pattern_info(re, PCRE2_INFO_FIRSTCODETYPE, &type);
  pcre2_pattern_info(re, PCRE2_INFO_NEWLINE, &newline);
  uint8_t known = kStartAnywhere;
  if (type == 2 && newline == PCRE2_NEWLINE_LF) {
    // An empty match is fine here: it too can only be at a line start.
    std::memset(bits, 0xFF, 32);
    known = kStartLine;
  } else if (empty == 0 && FirstBytes(re, bits)) {
    known = kStartBytes;
  } else if (empty == 0 && (compile & PCRE2_UCP) != 0) {
    if (pcre2_code* ascii = Compile(pattern, compile & ~PCRE2_UCP)) {
      if (FirstBytes(ascii, bits)) {
        for (uint32_t b = 0x80; b < 0x100; ++b) SetBit(bits, b);
        known = kStartBytes;
      }
      pcre2_code_free(ascii);
    }
  }
  if (known != kStartBytes && known != kStartLine) std::memset(bits, 0, 32);
  pcre2_code_free(re);
  return known;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: serialise_patterns OUTPUT\n", stderr);
    return 2;
  }
  const auto lexers = ShippedLexers();
  std::vector<uint32_t> first;
  std::vector<std::vector<uint8_t>> blobs;  // one per state, in order
  std::vector<std::vector<uint8_t>> maps;   // the start maps of its rules
  for (const Lexer& l : lexers) {
    first.push_back(static_cast<uint32_t>(blobs.size()));
    LexerRuntime& rt = LexerRuntime::For(l.def);
    for (size_t s = 0; s < l.def->states_count; ++s) {
      auto state = rt.State(s);
      std::vector<uint8_t> blob;
      if (state.ok() && !state.value()->empty()) {
        uint8_t* bytes = nullptr;
        PCRE2_SIZE size = 0;
        const int rc = pcre2_serialize_encode(const_cast<const pcre2_code**>(state.value()->data()),
                                              static_cast<int32_t>(state.value()->size()), &bytes,
                                              &size, nullptr);
        if (rc > 0) blob.assign(bytes, bytes + size);
        pcre2_serialize_free(bytes);
      }
      std::vector<uint8_t> map;
      if (!blob.empty()) {
        const StateDef& st = l.def->states[s];
        for (size_t r = 0; r < st.rules_count; ++r) {
          const RuleDef& rule = l.def->rules[st.rules_first + r];
          uint8_t bits[32];
          map.push_back(
              StartBytes({l.def->strings + rule.pattern, rule.pattern_len}, rule.options, bits));
          map.insert(map.end(), bits, bits + 32);
        }
      }
      blobs.push_back(std::move(blob));
      maps.push_back(std::move(map));
    }
    LexerRuntime::Forget(l.def);  // keeps the tool's memory small
  }
  first.push_back(static_cast<uint32_t>(blobs.size()));
  // Every word in this machine's byte order, the magic first, so that a
  // reader of the other order refuses the data (syntax/tables/serialised.h).
  std::vector<uint32_t> words;
  words.push_back(kSerialisedMagic);
  words.push_back(static_cast<uint32_t>(lexers.size()));
  words.insert(words.end(), first.begin(), first.end());
  size_t offset = 4 * (words.size() + 3 * blobs.size());
  std::vector<uint32_t> entries;
  for (size_t i = 0; i < blobs.size(); ++i) {
    offset = (offset + 7) & ~size_t{7};
    entries.push_back(blobs[i].empty() ? 0 : static_cast<uint32_t>(offset));
    entries.push_back(static_cast<uint32_t>(blobs[i].size()));
    offset += blobs[i].size();
    entries.push_back(maps[i].empty() ? 0 : static_cast<uint32_t>(offset));
    offset += maps[i].size();
  }
  words.insert(words.end(), entries.begin(), entries.end());
  std::string out(reinterpret_cast<const char*>(words.data()), 4 * words.size());
  for (size_t i = 0; i < blobs.size(); ++i) {
    out.resize((out.size() + 7) & ~size_t{7}, '\0');
    out.append(reinterpret_cast<const char*>(blobs[i].data()), blobs[i].size());
    out.append(reinterpret_cast<const char*>(maps[i].data()), maps[i].size());
  }
  const std::string tmp = std::string(argv[1]) + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (f == nullptr || std::fwrite(out.data(), 1, out.size(), f) != out.size() ||
      std::fclose(f) != 0 || std::rename(tmp.c_str(), argv[1]) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
