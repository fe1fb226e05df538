// Build tool: compiles the patterns of every state of every shipped lexer
// and writes them serialised (layout in syntax/serialised.h) to OUTPUT.
//
//   serialise_patterns OUTPUT
//
// A state whose patterns do not compile gets no entry; the engine then
// compiles it at run time and reports the error there.
#include <cstdio>
#include <string>
#include <vector>

#include "syntax/lexer.h"
#include "syntax/lexer_def.h"
#include "syntax/runtime.h"

using namespace murvex::syntax;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: serialise_patterns OUTPUT\n", stderr);
    return 2;
  }
  const auto lexers = ShippedLexers();
  std::vector<uint32_t> first;
  std::vector<std::vector<uint8_t>> blobs;  // one per state, in order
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
      blobs.push_back(std::move(blob));
    }
    LexerRuntime::Forget(l.def);  // keeps the tool's memory small
  }
  first.push_back(static_cast<uint32_t>(blobs.size()));
  std::vector<uint32_t> words;
  words.push_back(static_cast<uint32_t>(lexers.size()));
  words.insert(words.end(), first.begin(), first.end());
  size_t offset = 4 * (words.size() + 2 * blobs.size());
  std::vector<uint32_t> entries;
  for (const auto& b : blobs) {
    offset = (offset + 7) & ~size_t{7};
    entries.push_back(b.empty() ? 0 : static_cast<uint32_t>(offset));
    entries.push_back(static_cast<uint32_t>(b.size()));
    offset += b.size();
  }
  words.insert(words.end(), entries.begin(), entries.end());
  std::string out(reinterpret_cast<const char*>(words.data()), 4 * words.size());
  for (const auto& b : blobs) {
    out.resize((out.size() + 7) & ~size_t{7}, '\0');
    out.append(reinterpret_cast<const char*>(b.data()), b.size());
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
