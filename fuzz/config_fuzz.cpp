// Fuzzes the configuration file reader: LineReader over the input as a file,
// then SplitWords on each line. Lines are checked against a plain model of the
// line rules and words against the white-space set, so that a lost, cut or
// merged line or word is caught as well as a memory fault.
//
// Input: the first byte chooses the form. Even: the rest is the file. Odd:
// the next two bytes (n, little-endian) and a filler byte f put
// kMaxLine - 512 + n % 1024 copies of f before the rest of the input, so that
// lines around the length limit are reached from small inputs (an odd byte
// with fewer than three bytes after it counts as even).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/oracle.h"
#include "previewer/config_lines.h"

namespace {

using murvex::LineReader;

// Splitting is checked on at most the last this many bytes of a line: the long
// lines are there for the reader, and a long run of filler only slows the
// fuzzer down.
constexpr size_t kMaxSplit = 1024;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The lines of text by the documented rules, read without a buffer.
ORACLE std::vector<std::string_view> ModelLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t lf = text.find('\n', pos);
    std::string_view line;
    if (lf == std::string_view::npos) {
      line = text.substr(pos);
      if (line.size() > LineReader::kMaxLine) break;
      pos = text.size();
    } else {
      line = text.substr(pos, lf - pos);
      if (line.size() + 1 > LineReader::kMaxLine) break;
      pos = lf + 1;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

// The UTF-8 forms of the white-space characters; no one is a prefix of another.
constexpr std::string_view kSpaces[] = {" ",
                                        "\t",
                                        "\n",
                                        "\v",
                                        "\f",
                                        "\r",
                                        "\xC2\x85",
                                        "\xC2\xA0",
                                        "\xE1\x9A\x80",
                                        "\xE2\x80\x80",
                                        "\xE2\x80\x81",
                                        "\xE2\x80\x82",
                                        "\xE2\x80\x83",
                                        "\xE2\x80\x84",
                                        "\xE2\x80\x85",
                                        "\xE2\x80\x86",
                                        "\xE2\x80\x87",
                                        "\xE2\x80\x88",
                                        "\xE2\x80\x89",
                                        "\xE2\x80\x8A",
                                        "\xE2\x80\xA8",
                                        "\xE2\x80\xA9",
                                        "\xE2\x80\xAF",
                                        "\xE2\x81\x9F",
                                        "\xE3\x80\x80"};

// Length of the white-space character at text[i], or 0.
ORACLE size_t SpaceAt(std::string_view text, size_t i) {
  const unsigned char c = text[i];
  if (c > ' ' && c != 0xC2 && c != 0xE1 && c != 0xE2 && c != 0xE3) return 0;
  for (std::string_view s : kSpaces) {
    if (text.substr(i).starts_with(s)) return s.size();
  }
  return 0;
}

ORACLE bool AllSpace(std::string_view gap) {
  for (size_t i = 0; i < gap.size();) {
    const size_t n = SpaceAt(gap, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

ORACLE void CheckWords(std::string_view line) {
  const std::vector<std::string_view> words = murvex::SplitWords(line);
  size_t pos = 0;  // end of the previous word in line
  for (std::string_view w : words) {
    Check(!w.empty());
    Check(w.data() >= line.data() + pos && w.data() + w.size() <= line.data() + line.size());
    for (size_t i = 0; i < w.size(); ++i) {
      const char c = w[i];
      Check(c != ' ' && (c < '\t' || c > '\r'));
      Check(SpaceAt(w, i) == 0);
    }
    const size_t start = w.data() - line.data();
    Check(AllSpace(line.substr(pos, start - pos)));
    pos = start + w.size();
  }
  Check(AllSpace(line.substr(pos)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string file;
  const auto* bytes = reinterpret_cast<const char*>(data);
  if (data[0] % 2 == 1 && size >= 4) {
    const size_t n = data[1] | (data[2] << 8);
    file.assign(LineReader::kMaxLine - 512 + n % 1024, bytes[3]);
    file.append(bytes + 4, size - 4);
  } else {
    file.assign(bytes + 1, size - 1);
  }
  // glibc reads a zero-sized memory stream as an empty file.
  FILE* f = fmemopen(file.data(), file.size(), "r");
  Check(f != nullptr);

  const std::vector<std::string_view> want = ModelLines(file);
  LineReader reader(f);
  std::string line;
  size_t count = 0;
  while (reader.Next(line)) {
    Check(line.size() <= LineReader::kMaxLine);
    Check(line.find('\n') == std::string::npos);
    Check(count < want.size() && line == want[count]);
    ++count;
    CheckWords(std::string_view(line).substr(line.size() - std::min(line.size(), kMaxSplit)));
  }
  Check(count == want.size());
  Check(!reader.Next(line));  // the end stays the end
  return 0;
}
