// The manual page against the program: its lists of formatter and style
// names are exactly the program's, and the rendered page names every
// environment variable and placeholder and carries the program's version.
// Rendering without warnings is checked by the man_page_warnings test.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "previewer/args.h"
#include "syntax/format/formatter.h"
#include "syntax/format/styles.h"
#include "tests/run_binary.h"

namespace murvex::testing {
namespace {

// The names that MURVEX_HIGHLIGHT_FORMATTER and MURVEX_HIGHLIGHT_STYLE
// accept, from the highlighter's own registries.
std::vector<std::string> ProgramFormatterNames() {
  // The views are copied into strings so that the result compares directly with ListedNames.
  const std::vector<std::string_view> names = syntax::FormatterNames();
  return {names.begin(), names.end()};
}
std::vector<std::string> ProgramStyleNames() {
  const std::vector<std::string_view> names = syntax::StyleNames();
  return {names.begin(), names.end()};
}

// Every variable that the program reads.
const std::vector<std::string> kEnvironment = {"HOME",
                                               "XDG_CONFIG_HOME",
                                               "XDG_CONFIG_DIRS",
                                               "XDG_DATA_HOME",
                                               "MURVEX_DEBUG",
                                               "MURVEX_HIGHLIGHT_FORMATTER",
                                               "MURVEX_HIGHLIGHT_STYLE",
                                               "PATH",
                                               "PWD"};

std::string Source() {
  std::ifstream in(MURVEX_MAN_PAGE);
  // A failed open is recorded but not fatal here; the function then returns an empty string, and
  // the checks on it fail too.
  EXPECT_TRUE(in) << "cannot read " << MURVEX_MAN_PAGE;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The page as plain text, on lines long enough that no name is broken.
std::string Rendered() {
  RunRequest req;
  req.path = "/usr/bin/groff";
  // LL sets the line length. The -P option hands -cbou to the terminal driver, so that bold and
  // underlined text comes out without escape sequences or overstriking, which would split the
  // names searched for.
  req.argv = {"groff", "-man", "-Tutf8", "-rLL=2000n", "-P-cbou", MURVEX_MAN_PAGE};
  // groff starts further programs, so it needs a PATH; the fixed environment keeps the caller's
  // settings out of the result.
  req.env = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
  req.stdin_data = "";
  RunResult r = RunBinary(req);
  EXPECT_TRUE(r.exited && r.exit_code == 0) << "groff: " << r.Describe() << "\n" << r.err;
  return r.out;
}

// The section of the rendered page under HEADING, up to the next heading
// (a line that begins with a capital letter in the first column).
std::string Section(const std::string& page, std::string_view heading) {
  std::istringstream lines(page);
  std::string line, body;
  bool inside = false;
  while (std::getline(lines, line)) {
    // Only the first column counts, so indented text and blank lines belong to the body. A heading
    // that never appears gives an empty body, and the caller's searches then fail.
    bool is_heading = !line.empty() && line[0] >= 'A' && line[0] <= 'Z';
    if (is_heading)
      inside = line == heading;
    else if (inside)
      body += line + "\n";
  }
  return body;
}

// Finds word only where no name character touches it on either side. The hyphen counts as one, so
// "-c" is not found inside "--config", nor "1" inside "127".
bool HasWord(std::string_view text, std::string_view word) {
  auto is_name_char = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  };
  // Moves on by a single character after a rejected match, so that overlapping candidates are
  // tried as well.
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    bool starts = at == 0 || !is_name_char(text[at - 1]);
    size_t end = at + word.size();
    bool ends = end == text.size() || !is_name_char(text[end]);
    if (starts && ends) return true;
  }
  return false;
}

// The names set in bold between ".\" begin WHAT" and ".\" end WHAT".
std::vector<std::string> ListedNames(const std::string& source, std::string_view what) {
  // In the file this reads .\" begin WHAT, a roff comment, so the markers never show on the
  // rendered page.
  const std::string begin = ".\\\" begin " + std::string(what) + "\n";
  const std::string end = ".\\\" end " + std::string(what) + "\n";
  size_t from = source.find(begin);
  size_t to = source.find(end);
  EXPECT_NE(from, std::string::npos) << "no list begins with: " << begin;
  EXPECT_NE(to, std::string::npos) << "no list ends with: " << end;
  std::vector<std::string> names;
  // EXPECT does not stop the function, so this return does; with the markers missing or swapped,
  // the length computed below would wrap around.
  if (from == std::string::npos || to == std::string::npos || to < from) return names;
  std::istringstream lines(source.substr(from + begin.size(), to - from - begin.size()));
  std::string line;
  while (std::getline(lines, line)) {
    // A stray line between the markers fails the test, but the remaining names are still
    // collected, so the comparison stays informative.
    EXPECT_TRUE(line.starts_with(".BR ")) << "not a name of the list: " << line;
    if (!line.starts_with(".BR ")) continue;
    // The name starts after the 4 characters of ".BR " and runs to the next space: in ".BR abc ,"
    // the space is at 7, so 3 characters are taken. Without a second space the rest of the line is
    // the name.
    std::string name = line.substr(4, line.find(' ', 4) - 4);
    names.push_back(name);
  }
  return names;
}

// Takes its argument by value, so the caller's list keeps its order. Duplicates are kept, so a
// name listed twice on the page does not go unnoticed.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(ManPage, ListsExactlyTheProgramsFormattersAndStyles) {
  const std::string source = Source();
  EXPECT_EQ(Sorted(ListedNames(source, "formatter names")), Sorted(ProgramFormatterNames()));
  EXPECT_EQ(Sorted(ListedNames(source, "style names")), Sorted(ProgramStyleNames()));

  // The lists above come from the page's source; this checks that the names also reach the reader,
  // under the right heading.
  const std::string environment = Section(Rendered(), "ENVIRONMENT");
  for (const std::string& name : ProgramFormatterNames())
    EXPECT_TRUE(HasWord(environment, name)) << "formatter " << name << " not shown";
  for (const std::string& name : ProgramStyleNames())
    EXPECT_TRUE(HasWord(environment, name)) << "style " << name << " not shown";
}

TEST(ManPage, DocumentsEveryVariablePlaceholderAndExitStatus) {
  const std::string page = Rendered();
  const std::string environment = Section(page, "ENVIRONMENT");
  for (const std::string& name : kEnvironment)
    EXPECT_TRUE(HasWord(environment, name)) << name << " is not under ENVIRONMENT";

  const std::string configuration = Section(page, "CONFIGURATION");
  EXPECT_NE(configuration.find(std::string(kFilePlaceholder)), std::string::npos);
  EXPECT_NE(configuration.find("%murvex-extraN%"), std::string::npos);
  EXPECT_TRUE(HasWord(configuration, "fpath"));
  EXPECT_TRUE(HasWord(configuration, "sh:"));

  const std::string status = Section(page, "EXIT STATUS");
  // Matching whole words matters here, as a plain search for "1" would be satisfied by any longer
  // number containing it.
  for (const char* code : {"0", "1", "255"})
    EXPECT_TRUE(HasWord(status, code)) << "exit status " << code << " is not documented";
  // Requires "--" standing alone; the start of a long option does not count.
  EXPECT_TRUE(HasWord(Section(page, "OPTIONS"), "--"));
}

// The options that the program's own help lists, such as --config and -c.
std::vector<std::string> HelpOptions() {
  RunRequest req;
  req.path = MURVEX_BINARY;
  req.argv = {"murvex", "--help"};
  // The configuration locations point to a directory that should not exist, so the user's own
  // settings do not come into play.
  req.env = {"HOME=/nonexistent", "XDG_CONFIG_DIRS=/nonexistent", "LC_ALL=C"};
  req.stdin_data = "";
  RunResult r = RunBinary(req);
  EXPECT_TRUE(r.exited && r.exit_code == 0) << "murvex --help: " << r.Describe();
  std::vector<std::string> options;
  // Without an "Options:" heading, find gives npos, and substr would throw on it; min turns it
  // into the end of the text, which leaves no options and fails the caller's check.
  std::istringstream lines(r.out.substr(std::min(r.out.find("Options:"), r.out.size())));
  std::string word;
  while (lines >> word) {
    while (!word.empty() && (word.back() == ',')) word.pop_back();
    // Takes every word that starts with a dash and is longer than one character, so a lone "-" is
    // left out.
    if (word.size() > 1 && word[0] == '-') options.push_back(word);
  }
  return options;
}

TEST(ManPage, DocumentsEveryOptionOfTheHelp) {
  const std::vector<std::string> options = HelpOptions();
  // With an empty list the loop below would pass without checking anything.
  EXPECT_FALSE(options.empty()) << "no options found in murvex --help";
  const std::string section = Section(Rendered(), "OPTIONS");
  for (const std::string& option : options)
    EXPECT_TRUE(HasWord(section, option)) << option << " is not under OPTIONS";
}

TEST(ManPage, CarriesTheProgramsVersion) {
  const std::string source = Source();
  const std::string title = source.substr(source.find(".TH "));
  // Only the .TH line is searched. The quotes on both sides belong to the pattern, so a version
  // that is merely the beginning of a longer one does not match. MURVEX_VERSION has to be a string
  // literal, because it is joined to its neighbours at compile time.
  EXPECT_NE(title.substr(0, title.find('\n')).find("\"murvex " MURVEX_VERSION "\""),
            std::string::npos)
      << "the .TH line does not name version " MURVEX_VERSION;
}

}  // namespace
}  // namespace murvex::testing
