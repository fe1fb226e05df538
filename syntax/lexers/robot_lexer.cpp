// Robot Framework's row tokeniser (hand_written.h): Pygments' classes of
// tables and cell tokenisers, one for one, and its splitter of variables.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/engine/machine.h"
#include "syntax/lexers/hand_written.h"
#include "syntax/lexers/python_space.h"

namespace murvex::syntax {
namespace {

constexpr TokenType kHeading = TokenType::GenericHeading;
constexpr TokenType kSetting = TokenType::KeywordNamespace;
constexpr TokenType kImport = TokenType::NameNamespace;
constexpr TokenType kTestName = TokenType::GenericSubheading;
constexpr TokenType kKeyword = TokenType::NameFunction;
constexpr TokenType kArgument = TokenType::LiteralString;
constexpr TokenType kVariable = TokenType::NameVariable;
constexpr TokenType kComment = TokenType::Comment;
constexpr TokenType kSyntax = TokenType::Punctuation;  // also the separators'
constexpr TokenType kGherkin = TokenType::GenericEmph;
constexpr TokenType kError = TokenType::Error;

// Nested variables deeper than this are given as their outer token.
constexpr int kMaxVariableDepth = 32;

// A run of len bytes of one type. A list of them covers a cell from its start, so offsets come
// from summing the lengths; a len of 0 is allowed, and Cell drops it.
struct Piece {
  size_t len;
  TokenType type;
};
using Pieces = std::vector<Piece>;

bool OneOf(std::string_view s, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), s) != words.end();
}

// Lower case, without spaces and the characters of remove.
std::string Normalize(std::string_view s, std::string_view remove = "") {
  std::string out;
  for (char c : s) {
    // Names are compared in this form, so "*** Test Cases ***" with remove "*" becomes
    // "testcases". Only the space character is skipped, not tabs.
    if (c == ' ' || remove.find(c) != std::string_view::npos) continue;
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return out;
}

std::string_view StripPython(std::string_view s) {
  while (size_t n = PythonSpaceAt(s.data(), s.size())) s.remove_prefix(n);
  // From the end: the last character, if it is a space.
  for (;;) {
    size_t back = 0;
    // A whitespace character may take one to three bytes, so a suffix of each length is tried. The
    // no-break space (c2 a0) fails as its last byte alone and matches at n = 2.
    for (size_t n = 1; n <= 3 && n <= s.size(); ++n) {
      if (PythonSpaceAt(s.data() + s.size() - n, n) == n) back = n;
    }
    if (back == 0) return s;
    s.remove_suffix(back);
  }
}

// Where a variable (${name}, @{list}[index], ...) is in a cell.
struct Variable {
  // Byte offsets in the text searched. A start of -1 means no variable; end is one past the "}",
  // or past the "]" when there is an index.
  long start = -1, end = -1;
  // The text between the braces, without them: for "@{list}[0]" the base is 2, 4 and the index is
  // 8, 1.
  size_t base_start = 0, base_len = 0;
  bool has_index = false;
  size_t index_start = 0, index_len = 0;
};

// Whether an odd number of backslashes stands right before s[i]. An even run is made of escaped
// backslashes and leaves s[i] its meaning.
bool Escaped(std::string_view s, size_t i) {
  bool escaped = false;
  while (i > 0 && s[i - 1] == '\\') {
    --i;
    escaped = !escaped;
  }
  return escaped;
}

// Finds the first variable whose identifier is one of identifiers, by counting braces up to its
// close. For "${a${b}}" the count of open braces goes 1, 2, 1, 0, chars reaches 8, and the base is
// "a${b}", which SplitVariables then splits in turn.
Variable SplitVariable(std::string_view s, std::string_view identifiers) {
  Variable v;
  // The last unescaped "}", then the first identifier and "{" before it;
  // what is scanned is work (engine/machine.h), which a cell of many
  // variables without a "}" near its end makes grow as its square.
  size_t max_end = s.size();
  for (;;) {
    const size_t from = max_end;
    max_end = s.substr(0, max_end).rfind('}');
    Work().spent += from - (max_end == std::string_view::npos ? 0 : max_end);
    if (max_end == std::string_view::npos) return v;
    if (!Escaped(s, max_end)) break;
  }
  long start = -1;
  // The search starts at 1 because a "{" needs an identifier before it; a brace at 0 could not
  // open a variable.
  for (size_t from = 1;;) {
    const size_t brace = from < max_end ? s.substr(0, max_end).find('{', from) : std::string_view::npos;
    Work().spent += (brace == std::string_view::npos ? max_end : brace) - std::min(from, max_end);
    if (brace == std::string_view::npos || brace < 1) return v;
    const size_t i = brace - 1;
    if (identifiers.find(s[i]) != std::string_view::npos && !Escaped(s, i)) {
      start = static_cast<long>(i);
      break;
    }
    // Goes on just past the rejected brace, so an escaped or unknown identifier does not hide a
    // later variable.
    from = i + 2;
  }
  const char id = s[static_cast<size_t>(start)];
  // Only these two may take an index here. For the other identifiers the scan ends at the closing
  // "}", and a "[" after it is left to the rest of the cell.
  const bool list_or_dict = id == '@' || id == '&';
  enum { kInVariable, kInternalStart, kWaitingIndex, kInIndex } state = kInVariable;
  int open = 1;
  size_t chars = 2;  // the variable's characters so far, "${" included
  size_t index_chars = 0;
  bool index_closed = false;
  for (size_t i = static_cast<size_t>(start) + 2; i < s.size(); ++i) {
    const char c = s[i];
    bool stop = false;
    // The previous character was an identifier. A "{" right after it opens a nested variable; any
    // other character falls through to be handled as an ordinary one, so that a "}" there still
    // closes.
    if (state == kInternalStart) {
      state = kInVariable;
      if (c == '{') {
        ++chars;
        ++open;
        goto next;
      }
    }
    if (state == kInVariable) {
      ++chars;
      if (c == '}' && !Escaped(s, i)) {
        if (--open == 0) {
          if (!list_or_dict) break;
          state = kWaitingIndex;
        }
      } else if (identifiers.find(c) != std::string_view::npos) {
        state = kInternalStart;
      }
    } else if (state == kWaitingIndex) {
      // Anything but "[" directly after the "}" means there is no index, and this character is not
      // counted as part of the variable.
      if (c != '[') break;
      ++index_chars;
      state = kInIndex;
    } else {
      ++index_chars;
      if (c == ']') {
        index_closed = true;
        stop = true;
      }
    }
    if (stop) break;
  next:
    // No unescaped "}" follows max_end, so braces still open are closed here: in "${a${b}" the one
    // "}" ends the outer variable, whose base is "a${b". An index is exempt, as it lies beyond the
    // last brace.
    if (i == max_end && state != kWaitingIndex && state != kInIndex) break;
  }
  Work().spent += chars + index_chars;
  v.start = start;
  v.base_start = static_cast<size_t>(start) + 2;
  // Three characters are not part of the base: the identifier, "{" and "}". The scan stops on a
  // counted "}" in every case, so chars is at least 3.
  v.base_len = chars - 3;
  v.end = start + static_cast<long>(chars);
  // An index without its "]" is dropped: "@{list}[0" ends at the "}", and "[0" is lexed as
  // ordinary text after it.
  if (index_chars > 0 && index_closed) {
    v.has_index = true;
    v.index_start = static_cast<size_t>(v.end) + 1;
    v.index_len = index_chars - 2;
    v.end += static_cast<long>(index_chars);
  }
  return v;
}

// The variables of a cell given as syntax and VARIABLE around the cell's token.
void SplitVariables(std::string_view s, TokenType type, Pieces& out, int depth = 0) {
  // Each turn takes one variable and the text before it, and removes at least three bytes, so the
  // loop ends. The lengths added sum to the size of s, which Cell relies on for its offsets.
  while (!s.empty()) {
    // Comments and errors stay one token even when they hold variables. The depth bound limits the
    // recursion on nested bases and indexes.
    const Variable v = depth < kMaxVariableDepth && type != kComment && type != kError
                           ? SplitVariable(s, "$@%&")
                           : Variable{};
    if (v.start < 0) {
      out.push_back({s.size(), type});
      return;
    }
    // May have length 0, when the variable opens the text.
    out.push_back({static_cast<size_t>(v.start), type});
    out.push_back({2, kSyntax});
    SplitVariables(s.substr(v.base_start, v.base_len), kVariable, out, depth + 1);
    out.push_back({1, kSyntax});
    if (v.has_index) {
      out.push_back({1, kSyntax});
      SplitVariables(s.substr(v.index_start, v.index_len), kVariable, out, depth + 1);
      out.push_back({1, kSyntax});
    }
    s.remove_prefix(static_cast<size_t>(v.end));
  }
}

// Whether value is one variable and nothing else, with perhaps one "=" after it: "${x} =" is
// stripped to "${x}", where end 4 equals the size. An environment variable, "%{X}", is not a
// target, so "%" is left out of the identifiers.
bool IsAssign(std::string_view value) {
  if (value.ends_with('=')) value = StripPython(value.substr(0, value.size() - 1));
  const Variable v = SplitVariable(value, "$@&");
  return v.start == 0 && v.end == static_cast<long>(value.size());
}

// Splits off a leading given, when, then, and or but in any ASCII case, with the space after it.
// "Given a user" gives 6 bytes of kGherkin and 6 of type.
Pieces Gherkin(std::string_view value, TokenType type) {
  for (std::string_view w : {"given ", "when ", "then ", "and ", "but "}) {
    if (value.size() >= w.size() && Normalize(value.substr(0, w.size() - 1)) == w.substr(0, w.size() - 1) &&
        value[w.size() - 1] == ' ' && value.substr(0, w.size() - 1).find(' ') == std::string_view::npos) {
      return {{w.size(), kGherkin}, {value.size() - w.size(), type}};
    }
  }
  return {{value.size(), type}};
}

// Which template flag of the test case table SetTemplate writes when a setting's first value is
// read.
enum class Setter { kNone, kTestTemplate, kDefaultTemplate };

// Pygments' cell tokenisers.
struct Tokenizer {
  enum Kind {
    kComments,
    kSettings,
    kImportSetting,
    kTestCaseSetting,
    kKeywordSetting,
    kVariables,
    kKeywordCall,
    kTemplatedKeywordCall,
    kForLoop,
  } kind;
  // Without support_assign the keyword counts as found already, so the first cell is typed by
  // index 0 as the keyword and is not tested as an assignment.
  explicit Tokenizer(Kind k, Setter s = Setter::kNone, bool support_assign = true)
      : kind(k), setter(s), keyword_found(!support_assign) {}
  // Cells this tokeniser has been given, not the column in the row: one created at cell 1 starts
  // from 0. It carries over into "..." rows.
  size_t index = 0;
  Setter setter;
  std::shared_ptr<Tokenizer> custom;  // a setting's tokeniser of its values
  bool keyword_found;
  // Leading assignment cells, subtracted from index so that the keyword is at 0 and its arguments
  // come after it.
  size_t assigns = 0;
  bool in_arguments = false;
};

class Robot;

// The tables, with what Pygments keeps in each.
struct Table {
  enum Kind { kUnknown, kVariables, kSettings, kTestCases, kKeywords } kind;
  explicit Table(Kind k) : kind(k) {}
  // The tokeniser of the current row and the one the row before ended with. They are shared
  // because a continuation row makes both point to the same object, whose counts must go on.
  std::shared_ptr<Tokenizer> tokenizer, prev;
  // Whether the cells so far in the row are empty or a lone backslash; only then can "..."
  // continue the row before.
  bool all_prev_empty = true;
  // The current test's own [Template]; None defers to default_template, and 0 overrides it.
  int test_template = -1;  // -1: None, else a bool
  int default_template = -1;
};

// Run cuts the window into rows, Row cuts a row into cells and picks the table, TableTokens lets
// that table's tokeniser type the cell, and Cell splits the variables out and emits the spans.
// What lasts between rows is the table in use, its tokenisers and the template flags. None of it
// points into the text, so the window may move between calls.
class Robot final : public WindowLexer {
 public:
  Robot() {
    for (Table* t : {&settings_, &variables_, &testcases_, &keywords_}) Reset(*t, nullptr);
    Reset(unknown_, nullptr);
  }
  Result<Step> Run(std::vector<Span>& out, size_t base) override;

 private:
  std::shared_ptr<Tokenizer> NewTokenizer(const Table& t) const {
    switch (t.kind) {
      case Table::kUnknown:
        return std::make_shared<Tokenizer>(Tokenizer::kComments);
      case Table::kVariables:
        return std::make_shared<Tokenizer>(Tokenizer::kVariables);
      case Table::kSettings:
        return std::make_shared<Tokenizer>(Tokenizer::kSettings);
      case Table::kTestCases:
        // A template makes the cells of a test's rows arguments rather than a keyword call. The
        // test's own flag is looked at first, and a 0 there turns the default off.
        if (t.test_template == 1 || (t.default_template == 1 && t.test_template != 0)) {
          return std::make_shared<Tokenizer>(Tokenizer::kTemplatedKeywordCall);
        }
        return std::make_shared<Tokenizer>(Tokenizer::kKeywordCall);
      default:
        return std::make_shared<Tokenizer>(Tokenizer::kKeywordCall);
    }
  }
  // prev is taken by value on purpose: Row passes the table's own tokenizer, which is replaced
  // here before prev is stored. The flags are read now, so a template set in one row takes effect
  // from the next.
  void Reset(Table& t, std::shared_ptr<Tokenizer> prev) {
    t.tokenizer = NewTokenizer(t);
    t.prev = std::move(prev);
    t.all_prev_empty = true;
  }
  void SetTemplate(Setter s, std::string_view value) {
    const std::string n = Normalize(value);
    // An empty value, a backslash, NONE or ${EMPTY} clears the template, whatever its case and
    // spaces.
    const int set = n != "" && n != "\\" && n != "none" && n != "${empty}";
    if (s == Setter::kTestTemplate) testcases_.test_template = set;
    if (s == Setter::kDefaultTemplate) testcases_.default_template = set;
  }
  Pieces Tokenize(Tokenizer& t, std::string_view value);
  TokenType Default(const Tokenizer& t, size_t index) const;
  Pieces SettingTokens(Tokenizer& t, std::string_view value, size_t index);
  Pieces TableTokens(Table& t, std::string_view value, long index);
  // One row: its cells' tokens into out, from the row's start at.
  // Whether the row ends in a comment.
  bool Row(std::string_view row, size_t at, std::vector<Span>& out, size_t base);
  void Cell(std::string_view value, long index, bool commented, bool separator, bool heading,
            size_t at, std::vector<Span>& out, size_t base);

  Table settings_{Table::kSettings}, variables_{Table::kVariables}, testcases_{Table::kTestCases},
      keywords_{Table::kKeywords}, unknown_{Table::kUnknown};
  // Points at a member of this object, so a copied or moved Robot would still refer to the old
  // one.
  Table* table_ = &unknown_;
  Pieces pieces_;
};

TokenType Robot::Default(const Tokenizer& t, size_t index) const {
  switch (t.kind) {
    case Tokenizer::kComments:
      return kComment;
    case Tokenizer::kSettings:
    case Tokenizer::kTestCaseSetting:
    case Tokenizer::kKeywordSetting:
      return index == 0 ? kSetting : kArgument;
    case Tokenizer::kImportSetting:
      return index == 0 ? kImport : kArgument;
    case Tokenizer::kVariables:
      return index == 0 ? kSyntax : kArgument;
    case Tokenizer::kKeywordCall:
      return index == 0 ? kKeyword : kArgument;
    default:
      return kArgument;
  }
}

// The name at index 0 decides how the later cells are typed, by leaving a tokeniser in custom. For
// "Library", the next cell is that tokeniser's index 0, a kImport, and those after it are
// arguments.
Pieces Robot::SettingTokens(Tokenizer& t, std::string_view value, size_t index) {
  // Only the first value names the template; the cells after it are its arguments.
  if (index == 1 && t.setter != Setter::kNone) SetTemplate(t.setter, value);
  if (index == 0) {
    const std::string n = Normalize(value);
    bool keyword, import, other;
    if (t.kind == Tokenizer::kSettings) {
      keyword = OneOf(n, {"suitesetup", "suiteprecondition", "suiteteardown", "suitepostcondition",
                          "testsetup", "tasksetup", "testprecondition", "testteardown",
                          "taskteardown", "testpostcondition", "testtemplate", "tasktemplate"});
      import = OneOf(n, {"library", "resource", "variables"});
      other = OneOf(n, {"documentation", "metadata", "forcetags", "defaulttags", "testtimeout",
                        "tasktimeout"});
    } else if (t.kind == Tokenizer::kTestCaseSetting) {
      keyword = OneOf(n, {"setup", "precondition", "teardown", "postcondition", "template"});
      import = false;
      other = OneOf(n, {"documentation", "tags", "timeout"});
    } else {
      keyword = n == "teardown";
      import = false;
      other = OneOf(n, {"documentation", "arguments", "return", "timeout", "tags"});
    }
    if (keyword) {
      t.custom = std::make_shared<Tokenizer>(Tokenizer::kKeywordCall, Setter::kNone, false);
    } else if (import) {
      t.custom = std::make_shared<Tokenizer>(Tokenizer::kImportSetting);
    } else if (!other) {
      // Only the unknown name is an error. With no custom tokeniser set, its values are typed as
      // arguments.
      return {{value.size(), kError}};
    }
  } else if (t.custom) {
    return Tokenize(*t.custom, value);
  }
  return {{value.size(), Default(t, index)}};
}

// Types one cell and advances the tokeniser, so it must be called once for each cell, in row
// order.
Pieces Robot::Tokenize(Tokenizer& t, std::string_view value) {
  const size_t index = t.index++;
  switch (t.kind) {
    case Tokenizer::kSettings:
      return SettingTokens(t, value, index);
    case Tokenizer::kTestCaseSetting:
    case Tokenizer::kKeywordSetting:
      if (index == 0) {
        const std::string_view inner =
            value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string_view();
        // Called for its effect as well as its type: it sets t.custom for the values to come. The
        // brackets are taken off first, since names are compared without them.
        const TokenType type = SettingTokens(t, inner, 0)[0].type;
        return {{1, kSyntax}, {inner.size(), type}, {1, kSyntax}};
      }
      return SettingTokens(t, value, index);
    case Tokenizer::kVariables:
      if (index == 0 && !IsAssign(value)) return {{value.size(), kError}};
      break;
    case Tokenizer::kKeywordCall:
      // In "${x} =    Get Value    arg" the first cell is an assignment, the second becomes the
      // keyword, and the third has index 2 less 1 assignment, so it is an argument.
      if (!t.keyword_found && IsAssign(value)) {
        ++t.assigns;
        return {{value.size(), kSyntax}};
      }
      if (t.keyword_found) return {{value.size(), Default(t, index - t.assigns)}};
      t.keyword_found = true;
      return Gherkin(value, kKeyword);
    case Tokenizer::kForLoop: {
      // Read before the flag changes, so IN itself is still syntax and the values after it are
      // arguments.
      const TokenType type = t.in_arguments ? kArgument : kSyntax;
      std::string upper(value);
      for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      if (upper == "IN" || upper == "IN RANGE") t.in_arguments = true;
      return {{value.size(), type}};
    }
    default:
      break;
  }
  return {{value.size(), Default(t, index)}};
}

Pieces Robot::TableTokens(Table& t, std::string_view value, long index) {
  const bool dots = value == "..." && t.all_prev_empty;
  const bool continues = t.kind == Table::kUnknown      ? false
                         : t.kind == Table::kTestCases || t.kind == Table::kKeywords
                             ? index > 0 && dots
                             : dots;
  Pieces out;
  if (continues) {
    // Takes up the last row's tokeniser with its counts. Row then stores it as prev again, so
    // several "..." rows can follow each other.
    t.tokenizer = t.prev;
    out = {{value.size(), kSyntax}};
  } else if (t.kind == Table::kTestCases || t.kind == Table::kKeywords) {
    if (index == 0) {
      // A new test starts without a template of its own. An empty name cell belongs to the test
      // above and keeps the flag.
      if (!value.empty()) t.test_template = -1;
      out = Gherkin(value, kTestName);
    } else {
      const bool setting = value.starts_with('[') && value.ends_with(']');
      if (index == 1 && setting) {
        const Tokenizer::Kind kind =
            t.kind == Table::kTestCases ? Tokenizer::kTestCaseSetting : Tokenizer::kKeywordSetting;
        if (t.kind == Table::kTestCases && Normalize(value) == "[template]") {
          // Cleared first, so that "[Template]" with no value turns the default off. The setter
          // raises it again when the next cell, the tokeniser's index 1, names a keyword.
          t.test_template = 0;
          t.tokenizer = std::make_shared<Tokenizer>(kind, Setter::kTestTemplate);
        } else {
          t.tokenizer = std::make_shared<Tokenizer>(kind);
        }
      }
      // Both ":FOR" and ": FOR" match, as the colon and spaces are removed before the comparison.
      if (index == 1 && value.starts_with(':') && Normalize(value, ":") == "for") {
        t.tokenizer = std::make_shared<Tokenizer>(Tokenizer::kForLoop);
      }
      if (index == 1 && (value.empty() || value == "\\")) {
        out = {{value.size(), kSyntax}};
      } else if (t.tokenizer) {
        out = Tokenize(*t.tokenizer, value);
      }
    }
  } else {
    // Replaced before the name is tokenised, so that the value in the next cell reaches
    // SetTemplate. The test case table reads that flag when its heading row resets it.
    if (t.kind == Table::kSettings && index == 0 && Normalize(value) == "testtemplate") {
      t.tokenizer = std::make_shared<Tokenizer>(Tokenizer::kSettings, Setter::kDefaultTemplate);
    }
    if (t.tokenizer) out = Tokenize(*t.tokenizer, value);
  }
  // Done after the cell is typed, because dots above asks about the cells before this one.
  if (!(value.empty() || value == "\\")) t.all_prev_empty = false;
  return out;
}

void Robot::Cell(std::string_view value, long index, bool commented, bool separator, bool heading,
                 size_t at, std::vector<Span>& out, size_t base) {
  Pieces cell;
  // The order matters: after a "#" cell the separators are comments too, while in a heading row
  // they stay syntax.
  if (commented) {
    cell = {{value.size(), kComment}};
  } else if (separator) {
    cell = {{value.size(), kSyntax}};
  } else if (heading) {
    cell = {{value.size(), kHeading}};
  } else {
    cell = TableTokens(*table_, value, index);
  }
  // Each piece's variables split out; pieces are cut to the cell, which
  // a setting's brackets around a single "[" would overrun.
  size_t off = 0;
  for (const Piece& p : cell) {
    const size_t len = std::min(p.len, value.size() - off);
    pieces_.clear();
    SplitVariables(value.substr(off, len), p.type, pieces_);
    for (const Piece& q : pieces_) {
      if (q.len != 0) out.push_back({q.type, base + at + off, q.len});
      off += q.len;
    }
  }
  // TableTokens may give no pieces when the table has no tokeniser; the bytes left are still
  // emitted, so that the spans cover the cell without a gap.
  if (off < value.size()) out.push_back({kArgument, base + at + off, value.size() - off});
}

// The separator of pipe-separated rows: ((?:^| +)\|(?: +|$)), searched from
// from; its start and end, or npos.
std::pair<size_t, size_t> FindPipe(std::string_view s, size_t from) {
  for (size_t p = from; p < s.size(); ++p) {
    size_t i = p;
    if (p == from && s[p] == '|') {
      // ^ (only at the start of the text searched)
    } else if (s[p] == ' ') {
      while (i < s.size() && s[i] == ' ') ++i;
      // Spaces with no "|" after them cannot begin a match at any later space either, so the whole
      // run is skipped and the search stays linear.
      if (i == s.size() || s[i] != '|') {
        p = i - 1;
        continue;
      }
    } else {
      continue;
    }
    size_t j = i + 1;
    while (j < s.size() && s[j] == ' ') ++j;
    // A "|" counts as a separator only before a space or at the end of the text: "a |b" is not
    // split.
    if (j > i + 1 || j == s.size()) return {p, j};
    if (p != i) p = i - 1;  // the spaces before this "|" start no other match
  }
  return {std::string_view::npos, std::string_view::npos};
}

bool Robot::Row(std::string_view row, size_t at, std::vector<Span>& out, size_t base) {
  // The cells and separators, in order, as (start, length).
  std::vector<std::pair<size_t, size_t>> values;
  if (row.starts_with("| ")) {
    // The row starts with "| ", so this matches at 0 and e is at least 2.
    auto [s, e] = FindPipe(row, 0);
    values.push_back({s, e - s});
    size_t rest = e;
    for (;;) {
      // Each search runs on the rest as a text of its own: "^" is its start.
      const auto [s2, e2] = FindPipe(row.substr(rest), 0);
      if (s2 == std::string_view::npos) break;
      values.push_back({rest, s2});
      values.push_back({rest + s2, e2 - s2});
      rest += e2;
    }
    values.push_back({rest, row.size() - rest});
  } else {
    // An empty separator stands first so that both forms alternate alike, with separators at even
    // k and cells at odd k. An indented row gets an empty cell 0, which puts its keyword in cell
    // 1.
    values.push_back({0, 0});
    size_t cell = 0;
    for (size_t i = 0; i < row.size();) {
      if (row[i] == ' ' && i + 1 < row.size() && row[i + 1] == ' ') {
        size_t j = i;
        while (j < row.size() && row[j] == ' ') ++j;
        values.push_back({cell, i - cell});
        values.push_back({i, j - i});
        cell = i = j;
      } else {
        ++i;
      }
    }
    values.push_back({cell, row.size() - cell});
  }
  bool commented = false, heading = false;
  for (size_t k = 0; k < values.size(); ++k) {
    const std::string_view value = row.substr(values[k].first, values[k].second);
    // divmod(k - 1, 2), as Python floors it.
    const long index = k == 0 ? -1 : static_cast<long>((k - 1) / 2);
    const bool separator = k == 0 || (k - 1) % 2 == 1;
    // Stays set for the rest of the row, and through the return value types the line break as
    // well.
    if (value.starts_with('#')) {
      commented = true;
    } else if (index == 0 && value.starts_with('*')) {
      // The tables live as long as the lexer, so one that is opened again keeps its template
      // flags.
      const std::string name = Normalize(value, "*");
      if (OneOf(name, {"settings", "setting", "metadata"})) {
        table_ = &settings_;
      } else if (OneOf(name, {"variables", "variable"})) {
        table_ = &variables_;
      } else if (OneOf(name, {"testcases", "testcase", "tasks", "task"})) {
        table_ = &testcases_;
      } else if (OneOf(name, {"keywords", "keyword", "userkeywords", "userkeyword"})) {
        table_ = &keywords_;
      } else {
        // Under an unknown heading the rows are comments until a known one comes.
        Reset(unknown_, nullptr);
        table_ = &unknown_;
      }
      heading = true;
    }
    Cell(value, index, commented, separator, heading, at + values[k].first, out, base);
  }
  // Prepares the next row, keeping this row's tokeniser for a "..." there. After a heading it is
  // the new table that is reset, which lets the test cases pick up a template given in the
  // settings.
  Reset(*table_, table_->tokenizer);
  return commented;
}

// The length of the line break at text[0, len): any of Python's
// str.splitlines, "\r\n" as one; 0 for none.
size_t LineBreak(const char* text, size_t len) {
  // Reads a byte without looking at len, so the caller must pass at least one.
  const auto c = static_cast<unsigned char>(text[0]);
  if (c == '\r') return len >= 2 && text[1] == '\n' ? 2 : 1;
  if (c == '\n' || c == 0x0b || c == 0x0c || (c >= 0x1c && c <= 0x1e)) return 1;
  if (c == 0xc2 && len >= 2 && static_cast<unsigned char>(text[1]) == 0x85) return 2;
  if (c == 0xe2 && len >= 3 && static_cast<unsigned char>(text[1]) == 0x80 &&
      (static_cast<unsigned char>(text[2]) == 0xa8 || static_cast<unsigned char>(text[2]) == 0xa9)) {
    return 3;
  }
  return 0;
}

Result<StreamLexer::Step> Robot::Run(std::vector<Span>& out, size_t base) {
  if (pos_ >= len_) return complete_ ? Step::kEnd : Step::kNeedMore;
  // The row: up to its line break, which must be whole ("\r" may be
  // followed by "\n", a multi-byte break cut by the window's end).
  size_t end = pos_, brk = 0;
  const size_t stop = std::min(len_, pos_ + kMaxLookAhead);
  for (; end < stop; ++end) {
    const auto c = static_cast<unsigned char>(text_[end]);
    if (c != '\n' && c != '\r' && c != 0x0b && c != 0x0c && !(c >= 0x1c && c <= 0x1e) &&
        c != 0xc2 && c != 0xe2) {
      continue;
    }
    // The longest break has three bytes and "\r" may need a second, so with fewer bytes in an
    // unfinished window the answer could still change.
    if (!complete_ && len_ - end < 3) return Step::kNeedMore;
    if ((brk = LineBreak(text_ + end, len_ - end)) != 0) break;
  }
  // The window ended before either a break or the look-ahead limit was reached; nothing has been
  // emitted, so the row is scanned again from pos_.
  if (brk == 0 && end == len_ && !complete_ && end < pos_ + kMaxLookAhead) return Step::kNeedMore;
  if (brk == 0 && !(complete_ && end == len_)) {
    // A row longer than the look-ahead ends there, before its last
    // character (which may be cut).
    while (end > pos_ + 1 && (static_cast<unsigned char>(text_[end - 1]) & 0xC0) == 0x80) --end;
    // The loop above stops after a lead byte or an ASCII one, and this drops that byte too. The
    // end stays beyond pos_, so a row of at least one byte is used up and Run makes progress; what
    // is left is read as a new row.
    if (end > pos_ + 1) --end;
  }
  const bool commented = Row(std::string_view(text_ + pos_, end - pos_), pos_, out, base);
  if (brk != 0) out.push_back({commented ? kComment : kSyntax, base + end, brk});
  pos_ = end + brk;
  return Step::kProgress;
}

}  // namespace

// The arguments are unused, as Robot types all the text itself and hands no part to another lexer.
std::unique_ptr<StreamLexer> NewRobotFrameworkLexer(const LexerDef*, const Nest&, int) {
  return std::make_unique<Robot>();
}

}  // namespace murvex::syntax
