#include "previewer/args.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace murvex {
namespace {

constexpr std::string_view kExtraPrefix = "%murvex-extra";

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

bool HasExtraPlaceholder(std::string_view word) {
  for (size_t pos = word.find(kExtraPrefix); pos != std::string_view::npos;
       pos = word.find(kExtraPrefix, pos + 1)) {
    if (ExtraPlaceholderAt(word, pos) > 0) return true;
  }
  return false;
}

// The substitution that both modes share. Each word is scanned once, left to
// right: in a word with an extra placeholder every extra placeholder is
// replaced (and the file name stays literal), in any other word every
// "%murvex-filename%". Inserted texts go through insert(out, text, is_path)
// and are never scanned again; every other byte of the joined command line,
// the blanks between words included, goes through copy(out, c). Words that
// end up empty are dropped.
template <typename Insert, typename Copy>
std::vector<std::string> Substitute(const std::vector<std::string>& args,
                                    const std::vector<std::string>& extras, std::string_view path,
                                    Insert&& insert, Copy&& copy) {
  std::vector<std::string> words;
  words.reserve(args.size());
  for (const std::string& arg : args) {
    const std::string_view word = arg;
    const bool extra_word = HasExtraPlaceholder(word);
    std::string out;
    if (!words.empty()) copy(out, ' ');  // the separator, as the joined line has it
    const size_t separator = out.size();
    for (size_t pos = 0; pos < word.size();) {
      if (extra_word) {
        if (const size_t len = ExtraPlaceholderAt(word, pos)) {
          insert(out, ExtraFor(word.substr(pos, len), extras), false);
          pos += len;
          continue;
        }
      } else if (word.compare(pos, kFilePlaceholder.size(), kFilePlaceholder) == 0) {
        insert(out, path, true);
        pos += kFilePlaceholder.size();
        continue;
      }
      copy(out, word[pos++]);
    }
    if (out.size() > separator) words.push_back(out.substr(separator));
  }
  return words;
}

// Where a text inserted into a shell command line stands.
enum class Context {
  kBare,          // outside quotes (also inside $(...))
  kBackquoted,    // inside `...`, whose body ends at the first bare backquote
  kDoubleQuoted,  // inside "..."
  kSingleQuoted,  // inside '...'
  kComment,       // after a "#" that starts a word: never run
};

// Follows the quoting of a POSIX shell command line byte by byte: quotes,
// backslash escapes, command substitutions ($(...) and backquotes, each a
// fresh unquoted context, also inside double quotes) and comments.
class ShellQuoting {
 public:
  Context context() const {
    const Frame& f = stack_.back();
    if (f.kind == Kind::kSingle) return Context::kSingleQuoted;
    if (f.kind == Kind::kDouble) return Context::kDoubleQuoted;
    if (f.kind == Kind::kComment) return Context::kComment;
    if (f.kind == Kind::kBackquote) return Context::kBackquoted;
    return Context::kBare;
  }

  // An inserted text stands where the placeholder stood: part of a word.
  void Inserted() { prev_ = kWordByte; }

  void Feed(char c) {
    Frame& f = stack_.back();
    const char prev = prev_;
    prev_ = c;
    if (escaped_) {  // the byte after a backslash is taken literally
      escaped_ = false;
      prev_ = kWordByte;
      return;
    }
    switch (f.kind) {
      case Kind::kComment:
        return;
      case Kind::kSingle:
        if (c == '\'') stack_.pop_back();
        return;
      case Kind::kDouble:
        if (c == '\\') {
          escaped_ = true;
        } else if (c == '"') {
          stack_.pop_back();
        } else if (c == '`') {
          stack_.push_back({Kind::kBackquote, 0});
        } else if (c == '(' && prev == '$') {
          stack_.push_back({Kind::kSubst, 0});
        }
        return;
      case Kind::kTop:
      case Kind::kSubst:
      case Kind::kBackquote:
        break;
    }
    const bool word_start = prev == '\0' || prev == ' ' || prev == ';' || prev == '&' ||
                            prev == '|' || prev == '(' || prev == ')';
    if (c == '\\') {
      escaped_ = true;
    } else if (c == '\'') {
      stack_.push_back({Kind::kSingle, 0});
    } else if (c == '"') {
      stack_.push_back({Kind::kDouble, 0});
    } else if (c == '`') {
      if (f.kind == Kind::kBackquote) {
        stack_.pop_back();
      } else {
        stack_.push_back({Kind::kBackquote, 0});
      }
    } else if (c == '#' && word_start) {
      // Only a command line's own comment lasts to its end; one inside a
      // substitution is left alone, as the rest of it cannot be told apart.
      if (f.kind == Kind::kTop) stack_.push_back({Kind::kComment, 0});
    } else if (c == '(') {
      if (prev == '$') {
        stack_.push_back({Kind::kSubst, 0});
      } else if (f.kind == Kind::kSubst) {
        ++f.depth;
      }
    } else if (c == ')' && f.kind == Kind::kSubst) {
      if (f.depth == 0) {
        stack_.pop_back();
      } else {
        --f.depth;
      }
    }
  }

 private:
  static constexpr char kWordByte = 'w';  // stands for any byte inside a word
  enum class Kind { kTop, kSubst, kBackquote, kSingle, kDouble, kComment };
  struct Frame {
    Kind kind;
    int depth;  // open parentheses inside a $(...)
  };
  std::vector<Frame> stack_{{Kind::kTop, 0}};
  bool escaped_ = false;
  char prev_ = '\0';
};

// text quoted so that it is one literal piece where it stands.
void AppendQuoted(std::string& out, std::string_view text, bool is_path, Context context) {
  switch (context) {
    case Context::kBare:
    case Context::kComment:
      // An empty extra stays empty, so that a word holding only its
      // placeholder still goes.
      if (is_path || !text.empty()) out += ShellQuote(text);
      return;
    case Context::kBackquoted:
      // The body of `...` loses one backslash before \, ` and $ before it is
      // read as a script: the quoted form gets one in front of each, so that
      // no backquote in it can end the body early.
      if (is_path || !text.empty()) {
        for (char c : ShellQuote(text)) {
          if (c == '\\' || c == '`' || c == '$') out += '\\';
          out += c;
        }
      }
      return;
    case Context::kDoubleQuoted:
      for (char c : text) {
        if (c == '\\' || c == '"' || c == '$' || c == '`') out += '\\';
        out += c;
      }
      return;
    case Context::kSingleQuoted:
      for (char c : text) {
        if (c == '\'') {
          out += "'\\''";
        } else {
          out += c;
        }
      }
      return;
  }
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
  return Substitute(
      args, extras, path_text,
      [](std::string& out, std::string_view text, bool) { out.append(text); },
      [](std::string& out, char c) { out += c; });
}

std::vector<std::string> SubstituteShellArgs(const std::vector<std::string>& args,
                                             const std::vector<std::string>& extras,
                                             std::string_view path) {
  ShellQuoting quoting;
  return Substitute(
      args, extras, path,
      [&](std::string& out, std::string_view text, bool is_path) {
        AppendQuoted(out, text, is_path, quoting.context());
        quoting.Inserted();
      },
      [&](std::string& out, char c) {
        quoting.Feed(c);
        out += c;
      });
}

}  // namespace murvex
