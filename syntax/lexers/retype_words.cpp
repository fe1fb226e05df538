#include "syntax/lexers/retype_words.h"

namespace murvex::syntax {

void LowerWord(std::string_view word, bool strip_equals, std::string& out) {
  out.clear();
  if (strip_equals) {
    while (!word.empty() && word.back() == '=') word.remove_suffix(1);
  }
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if (word.substr(i, 3) == "\xe2\x84\xaa") {  // KELVIN SIGN, whose lower case is k
      out.push_back('k');
      i += 2;
    } else {
      out.push_back(c);
    }
  }
}

namespace {
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The pair's abbreviation begins word, and word begins its full name.
bool Names(std::string_view pair, std::string_view word) {
  const size_t space = pair.find(' ');
  return StartsWith(word, pair.substr(0, space)) &&
         StartsWith(space == std::string_view::npos ? "" : pair.substr(space + 1), word);
}
}  // namespace

bool VimAbbreviates(const std::vector<std::string_view>& pairs, std::string_view word) {
  // Python's bisect_right of (word,) among the pairs as tuples: (word,)
  // sorts before a pair whose abbreviation is word or greater.
  size_t lo = 0, hi = pairs.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (word <= pairs[mid].substr(0, pairs[mid].find(' '))) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  if (lo > 0 && Names(pairs[lo - 1], word)) return true;
  return lo < pairs.size() && Names(pairs[lo], word);
}

}  // namespace murvex::syntax
