// Fuzzes the substitution of a rule's argument words and the shell quoting of
// the texts that come from outside (the file path and the extra words).
//
// Input: up to three sections separated by 0x01 bytes: the path text, the
// argument words and the extra words, the words of a section separated by NUL
// bytes. 0x01 never occurs in a text, which lets the markers below stand for
// the path and the extras.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "previewer/args.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::vector<std::string> Split(std::string_view text, char sep) {
  std::vector<std::string> parts;
  for (size_t pos = 0;;) {
    const size_t end = text.find(sep, pos);
    parts.emplace_back(text.substr(pos, end - pos));
    if (end == std::string_view::npos) return parts;
    pos = end + 1;
  }
}

bool IsSafe(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

// What sh makes of quoted as one word, with no unquoted character, no
// expansion and no escape allowed; traps on anything else.
std::string Unquote(std::string_view quoted) {
  std::string word;
  for (size_t i = 0; i < quoted.size();) {
    const char q = quoted[i];
    Check(q == '\'' || q == '"');
    const size_t close = quoted.find(q, i + 1);
    Check(close != std::string_view::npos);
    const std::string_view inside = quoted.substr(i + 1, close - i - 1);
    if (q == '"') Check(inside.find_first_of("$`\\") == std::string_view::npos);
    word += inside;
    i = close + 1;
  }
  return word;
}

void CheckQuote(std::string_view text) {
  const std::string out = murvex::ShellQuote(text);
  if (text.empty()) {
    Check(out == "''");
    return;
  }
  if (std::all_of(text.begin(), text.end(), IsSafe)) {
    Check(out == text);
    return;
  }
  Check(out.size() >= 2 && out.front() == '\'' && out.back() == '\'');
  // Inside the outer quotes, a single quote only as part of '"'"'.
  std::string_view inner = std::string_view(out).substr(1, out.size() - 2);
  for (size_t q = inner.find('\''); q != std::string_view::npos; q = inner.find('\'')) {
    Check(inner.substr(q).starts_with("'\"'\"'"));
    inner.remove_prefix(q + 5);
  }
  Check(Unquote(out) == text);
}

std::string Marker(size_t i) { return "\x01" + std::to_string(i) + "\x01"; }

// text with every marker replaced by the text it stands for: extras[i], or
// path for the marker past the last extra.
std::string Unmark(std::string_view text, const std::vector<std::string>& extras,
                   std::string_view path) {
  std::string out;
  for (size_t pos = 0;;) {
    const size_t open = text.find('\x01', pos);
    if (open == std::string_view::npos) {
      out += text.substr(pos);
      return out;
    }
    out += text.substr(pos, open - pos);
    const size_t close = text.find('\x01', open + 1);
    const size_t i = std::stoul(std::string(text.substr(open + 1, close - open - 1)));
    out += i < extras.size() ? std::string_view(extras[i]) : path;
    pos = close + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> sections =
      Split(std::string_view(reinterpret_cast<const char*>(data), size), '\x01');
  const std::string& path = sections[0];
  std::vector<std::string> args, extras;
  if (sections.size() > 1) args = Split(sections[1], '\0');
  if (sections.size() > 2) extras = Split(sections[2], '\0');

  CheckQuote(path);
  for (const std::string& a : args) CheckQuote(a);
  for (const std::string& e : extras) CheckQuote(e);

  const std::vector<std::string> words = murvex::SubstituteArgs(args, extras, path);
  Check(words.size() <= args.size());
  Check(std::none_of(words.begin(), words.end(), [](const std::string& w) { return w.empty(); }));

  // Each word is substituted on its own; a word without "%" comes through unchanged.
  std::vector<std::string> one_by_one;
  for (const std::string& a : args) {
    const std::vector<std::string> w = murvex::SubstituteArgs({a}, extras, path);
    Check(w.size() <= 1);
    if (a.find('%') == std::string::npos) Check(a.empty() ? w.empty() : w == std::vector{a});
    one_by_one.insert(one_by_one.end(), w.begin(), w.end());
  }
  Check(one_by_one == words);

  // Substituting markers and then the texts gives the same words as substituting
  // the texts: what an extra or the path puts in is never scanned again.
  std::vector<std::string> marked_extras;
  for (size_t i = 0; i < extras.size(); ++i) marked_extras.push_back(Marker(i));
  std::vector<std::string> unmarked;
  for (const std::string& w : murvex::SubstituteArgs(args, marked_extras, Marker(extras.size()))) {
    std::string u = Unmark(w, extras, path);
    if (!u.empty()) unmarked.push_back(std::move(u));
  }
  Check(unmarked == words);

  // Shell mode substitutes the same places as direct mode: with texts that
  // need no quoting anywhere (letters and digits, or empty), the words are
  // the same, whatever quotes, backslashes and substitutions the rule holds.
  std::vector<std::string> plain_extras;
  for (size_t i = 0; i < extras.size(); ++i) {
    plain_extras.push_back(extras[i].empty() ? "" : "e" + std::to_string(i));
  }
  Check(murvex::SubstituteShellArgs(args, plain_extras, "path") ==
        murvex::SubstituteArgs(args, plain_extras, "path"));
  const std::vector<std::string> shell = murvex::SubstituteShellArgs(args, extras, path);
  Check(shell.size() <= args.size());
  Check(std::none_of(shell.begin(), shell.end(), [](const std::string& w) { return w.empty(); }));
  return 0;
}
