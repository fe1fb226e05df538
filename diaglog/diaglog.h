// The diagnostic log: one levelled logger per process, writing to standard
// error. A message passes when its level number is at most the threshold;
// each passing message becomes one line, written in one write(2) under a
// lock. On a terminal the line is coloured ("\e[36mINFO\e[0m[0003] text...");
// otherwise it is key=value ("time=\"...\" level=info msg=\"...\"").
//
// Messages below the threshold cost one atomic load: Logf checks the level
// before it formats anything. The threshold starts at Info; the previewer
// sets it once per run from MURVEX_DEBUG.
//
// Formatting uses {fmt} syntax; helpers below give the texts that the
// program's messages quote (word lists, debug notation).
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

namespace murvex::diaglog {

enum class Level : int {
  Panic = 0,
  Fatal = 1,
  Error = 2,
  Warn = 3,
  Info = 4,
  Debug = 5,
  Trace = 6
};

void SetThreshold(Level level);
Level Threshold();
// Whether a message at level would be written now.
bool Enabled(Level level);

// Writes msg as one line at level, unconditionally (callers check Enabled).
// msg is written as it is: callers that put outside text into it go through
// Logf, Log or Fatalf, which escape it for the terminal layout.
// A failed write is reported as "Failed to write to log, <reason>\n" on
// standard error and otherwise ignored.
void Emit(Level level, std::string_view msg);

namespace internal {

// Whether lines are written in the terminal layout: standard error is a
// terminal. Decided at the first call, kept for the rest of the run.
bool TerminalLayout();

// text with each terminal control character written as the plain layout
// writes it (\x1b, \n, \u0085, \x9b for a stray byte), everything else as it is.
std::string EscapeControls(std::string_view text);

// A value as the terminal layout puts it into a message: a text (a file
// name, a configuration word) with its control characters escaped, so that
// nobody's file name can retitle the window or clear the screen; any other
// value as it is. The message's own format is the program's and stays raw.
template <typename T>
decltype(auto) TerminalValue(const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return EscapeControls(value);
  } else {
    return (value);
  }
}

}  // namespace internal

// Formatted message: nothing is formatted unless the level passes.
template <typename... A>
void Logf(Level level, fmt::format_string<A...> format, A&&... args) {
  if (!Enabled(level)) return;
  if (internal::TerminalLayout()) {
    Emit(level, fmt::format(fmt::runtime(static_cast<fmt::string_view>(format)),
                            internal::TerminalValue(args)...));
  } else {
    Emit(level, fmt::format(format, std::forward<A>(args)...));
  }
}

// Line message: the values' text forms joined with single blanks.
template <typename... A>
void Log(Level level, const A&... values) {
  if (!Enabled(level)) return;
  const bool terminal = internal::TerminalLayout();
  std::string msg;
  [[maybe_unused]] bool first = true;
  ((msg += (first ? "" : " "),
    msg +=
    terminal ? fmt::format("{}", internal::TerminalValue(values)) : fmt::format("{}", values),
    first = false),
   ...);
  Emit(level, msg);
}

// Writes the message at level Fatal and ends the process at once with exit
// status 1 (_exit: no exit handlers, no stream flushing, nothing after it).
template <typename... A>
[[noreturn]] void Fatalf(fmt::format_string<A...> format, A&&... args);
[[noreturn]] void FatalMessage(std::string_view msg);

template <typename... A>
void Fatalf(fmt::format_string<A...> format, A&&... args) {
  if (internal::TerminalLayout()) {
    FatalMessage(fmt::format(fmt::runtime(static_cast<fmt::string_view>(format)),
                             internal::TerminalValue(args)...));
  } else {
    FatalMessage(fmt::format(format, std::forward<A>(args)...));
  }
}

// The words in square brackets separated by single blanks: "[a b c]".
std::string WordList(const std::vector<std::string>& words);

// Debug notation of a text: in double quotes with the escapes of the plain
// layout ("a\"b\n"), always quoted.
std::string DebugQuote(std::string_view text);

// Debug notation of a list of texts: []string{"a", "b"}.
std::string DebugList(const std::vector<std::string>& words);

// Renders a line exactly as Emit would write it; exposed for tests.
// elapsed_seconds counts from the log's start; unix_time is the local time
// stamp of the plain layout.
std::string RenderTerminal(Level level, std::string_view msg, long elapsed_seconds);
std::string RenderPlain(Level level, std::string_view msg, long unix_time);

}  // namespace murvex::diaglog
