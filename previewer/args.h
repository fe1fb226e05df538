// Rule arguments: the placeholders that put the file name and the extra
// words into a rule's words, and the shell quoting used in shell mode.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace murvex {

// The placeholder that stands for the file's path.
inline constexpr std::string_view kFilePlaceholder = "%murvex-filename%";

// Quotes text for the POSIX shell: "''" for the empty text; unchanged when
// made only of [A-Za-z0-9_@%+=:,./-]; otherwise in single quotes, each single
// quote inside becoming '"'"'.
std::string ShellQuote(std::string_view text);

// The final argument words of a rule: every extra placeholder
// (%murvex-extraN%) replaced by extras[N] or nothing, in one pass that never
// rescans what an extra put in; in words without one, every
// %murvex-filename% replaced by path_text; empty results dropped.
std::vector<std::string> SubstituteArgs(const std::vector<std::string>& args,
                                        const std::vector<std::string>& extras,
                                        std::string_view path_text);

// The final argument words of a shell-mode rule: as SubstituteArgs, but each
// inserted text (the path and every non-empty extra) is quoted for where its
// placeholder stands in the command line that the words make when joined
// with single blanks: outside quotes and inside $(...) by ShellQuote (an
// empty extra stays empty); inside backquotes the same with a backslash
// before each \, backquote and $ of it; inside double quotes with a
// backslash before each \, ", $ and backquote; inside single quotes with each
// ' turned into '\''. A text inserted this way never changes the quoting of
// what follows it, and nothing in it is run.
std::vector<std::string> SubstituteShellArgs(const std::vector<std::string>& args,
                                             const std::vector<std::string>& extras,
                                             std::string_view path);

}  // namespace murvex
