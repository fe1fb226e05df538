#include "previewer/args.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace murvex {
namespace {

constexpr std::string_view kExtraPrefix = "%murvex-extra";

// Replaces every occurrence of from in s, left to right, by to.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size())) {
    s.replace(pos, from.size(), to);
  }
}

// The length of the extra placeholder ("%murvex-extra" digits "%") that
// starts word at pos, or 0 when none does.
size_t ExtraPlaceholderAt(std::string_view word, size_t pos) {
  if (word.compare(pos, kExtraPrefix.size(), kExtraPrefix) != 0) return 0;
  size_t end = pos + kExtraPrefix.size();
  while (end < word.size() && word[end] >= '0' && word[end] <= '9') ++end;
  if (end == pos + kExtraPrefix.size() || end == word.size() || word[end] != '%') return 0;
  return end + 1 - pos;
}

// The extra that placeholder (e.g. "%murvex-extra01%") selects, or the empty
// text for a position past the end or beyond 64-bit range.
std::string_view ExtraFor(std::string_view placeholder, const std::vector<std::string>& extras) {
  const std::string_view digits =
      placeholder.substr(kExtraPrefix.size(), placeholder.size() - kExtraPrefix.size() - 1);
  int64_t n = 0;
  for (char c : digits) {
    const int d = c - '0';
    if (n > (INT64_MAX - d) / 10) return {};
    n = n * 10 + d;
  }
  if (static_cast<uint64_t>(n) >= extras.size()) return {};
  return extras[n];
}

// word with each extra placeholder replaced in one left-to-right pass, or
// nullopt when it holds none. What an extra puts in is never scanned again:
// extras come from outside, and one that holds placeholder text must not
// pull other extras into its own (quoted) place.
std::optional<std::string> ReplaceExtras(std::string_view word,
                                         const std::vector<std::string>& extras) {
  size_t pos = word.find(kExtraPrefix);
  size_t len = 0;
  while (pos != std::string_view::npos && (len = ExtraPlaceholderAt(word, pos)) == 0) {
    pos = word.find(kExtraPrefix, pos + 1);
  }
  if (pos == std::string_view::npos) return std::nullopt;
  std::string out(word.substr(0, pos));
  while (pos < word.size()) {
    if (len > 0) {
      out += ExtraFor(word.substr(pos, len), extras);
      pos += len;
    } else {
      out += word[pos++];
    }
    len = ExtraPlaceholderAt(word, pos);
  }
  return out;
}

}  // namespace

std::string ShellQuote(std::string_view text) {
  if (text.empty()) return "''";
  const bool safe = std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
  });
  if (safe) return std::string(text);
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\"'\"'";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

std::vector<std::string> SubstituteArgs(const std::vector<std::string>& args,
                                        const std::vector<std::string>& extras,
                                        std::string_view path_text) {
  std::vector<std::string> words;
  words.reserve(args.size());
  for (const std::string& arg : args) {
    // In a word with an extra placeholder the file name stays literal.
    std::optional<std::string> replaced = ReplaceExtras(arg, extras);
    std::string word = replaced ? std::move(*replaced) : arg;
    if (!replaced) ReplaceAll(word, kFilePlaceholder, path_text);
    if (!word.empty()) words.push_back(std::move(word));
  }
  return words;
}

}  // namespace murvex
