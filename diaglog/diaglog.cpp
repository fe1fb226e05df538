#include "diaglog/diaglog.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <mutex>

#include <re2/re2.h>

#include "base/syserror.h"
#include "base/terminal_text.h"
#include "base/utf8.h"

namespace murvex::diaglog {
namespace {

std::atomic<int> threshold{static_cast<int>(Level::Info)};
std::mutex write_mu;

// Taken during static initialisation, the closest we get to the moment the
// process started; one clock read, nothing else.
const std::chrono::steady_clock::time_point start_time = std::chrono::steady_clock::now();

constexpr int kPadWidth = 44;

struct LevelInfo {
  const char* name;
  const char* tag;
  int colour;
};

LevelInfo Describe(Level level) {
  switch (level) {
    case Level::Panic:
      return {"panic", "PANI", 31};
    case Level::Fatal:
      return {"fatal", "FATA", 31};
    case Level::Error:
      return {"error", "ERRO", 31};
    case Level::Warn:
      return {"warning", "WARN", 33};
    case Level::Info:
      return {"info", "INFO", 36};
    case Level::Debug:
      return {"debug", "DEBU", 37};
    case Level::Trace:
      return {"trace", "TRAC", 37};
  }
  // Only a value cast from outside the enumeration gets here.
  return {"unknown", "UNKN", 37};
}

// Characters as the terminal layout counts them: code points, an invalid
// byte counting as one.
size_t CountCharacters(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++count) {
    uint32_t cp;
    size_t n = static_cast<unsigned char>(s[i]) < 0x80 ? 1 : Utf8SequenceLength(s.substr(i), cp);
    i += n == 0 ? 1 : n;
  }
  return count;
}

// Printable: a letter, mark, number, punctuation or symbol. Only non-ASCII
// characters come here, so the pattern is compiled on the first of them and
// never in a run that logs plain ASCII.
bool IsPrintableNonAscii(std::string_view character) {
  static const RE2& printable = *new RE2(R"([\p{L}\p{M}\p{N}\p{P}\p{S}])");
  return RE2::FullMatch(character, printable);
}

bool IsBareByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '/' || c == '@' || c == '^' || c == '+';
}

bool NeedsQuoting(std::string_view s) {
  for (unsigned char c : s) {
    if (!IsBareByte(c)) return true;
  }
  return false;
}

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
  out += prefix;
  static constexpr char kHex[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

void AppendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\a':
          out += "\\a";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\v':
          out += "\\v";
          break;
        case 0x7F:
          AppendHex(out, "\\u", c, 4);
          break;
        default:
          if (c < 0x20) {
            AppendHex(out, "\\x", c, 2);
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    uint32_t cp;
    const size_t n = Utf8SequenceLength(s.substr(i), cp);
    if (n == 0) {
      AppendHex(out, "\\x", c, 2);
      ++i;
      continue;
    }
    const std::string_view character = s.substr(i, n);
    if (IsPrintableNonAscii(character)) {
      out += character;
    } else if (cp <= 0xFFFF) {
      AppendHex(out, "\\u", cp, 4);
    } else {
      AppendHex(out, "\\U", cp, 8);
    }
    i += n;
  }
  out += '"';
}

void AppendValue(std::string& out, std::string_view value) {
  if (NeedsQuoting(value)) {
    AppendQuoted(out, value);
  } else {
    out += value;
  }
}

// RFC 3339 to whole seconds in local time, "Z" for a zero offset.
void AppendLocalTime(std::string& out, long unix_time) {
  const time_t t = static_cast<time_t>(unix_time);
  struct tm tm;
  localtime_r(&t, &tm);
  fmt::format_to(std::back_inserter(out), "{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}",
                 tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  long offset_minutes = tm.tm_gmtoff / 60;
  if (offset_minutes == 0) {
    out += 'Z';
    return;
  }
  out += offset_minutes < 0 ? '-' : '+';
  if (offset_minutes < 0) offset_minutes = -offset_minutes;
  fmt::format_to(std::back_inserter(out), "{:02d}:{:02d}", offset_minutes / 60,
                 offset_minutes % 60);
}

bool StderrIsTerminal() {
  struct termios attrs;
  return ioctl(STDERR_FILENO, TCGETS, &attrs) == 0;
}

long ElapsedSeconds() {
  const auto elapsed = std::chrono::steady_clock::now() - start_time;
  return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
}

// Writes line to standard error; the caller holds write_mu. A short write is
// continued so that a long line is not lost half-way.
void WriteLine(std::string_view line) {
  while (!line.empty()) {
    const ssize_t n = write(STDERR_FILENO, line.data(), line.size());
    if (n > 0) {
      line.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return;  // nothing accepted and no error: give up rather than spin
    const int err = errno;
    const std::string report =
        "Failed to write to log, " + SysError("write", "/dev/stderr", err) + "\n";
    // Nowhere left to report a failure of this write.
    (void)!write(STDERR_FILENO, report.data(), report.size());
    return;
  }
}

}  // namespace

void SetThreshold(Level level) {
  threshold.store(static_cast<int>(level), std::memory_order_relaxed);
}

Level Threshold() { return static_cast<Level>(threshold.load(std::memory_order_relaxed)); }

bool Enabled(Level level) {
  return static_cast<int>(level) <= threshold.load(std::memory_order_relaxed);
}

namespace internal {

bool TerminalLayout() {
  // Decided at the first message, as a thread-safe static, and kept.
  static const bool terminal = StderrIsTerminal();
  return terminal;
}

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t len = TerminalControlAt(text, i, KeepControls::kNone);
    if (len == 0) {
      out += text[i++];
      continue;
    }
    // The plain layout's escape of it: a control is never a quote or a
    // backslash, so quoting it alone gives the escape between two quotes.
    std::string quoted;
    AppendQuoted(quoted, text.substr(i, len));
    out.append(quoted, 1, quoted.size() - 2);
    i += len;
  }
  return out;
}

}  // namespace internal

void Emit(Level level, std::string_view msg) {
  const bool terminal = internal::TerminalLayout();
  const std::string line = terminal ? RenderTerminal(level, msg, ElapsedSeconds())
                                    : RenderPlain(level, msg, static_cast<long>(time(nullptr)));
  std::lock_guard<std::mutex> lock(write_mu);
  WriteLine(line);
}

void FatalMessage(std::string_view msg) {
  if (Enabled(Level::Fatal)) Emit(Level::Fatal, msg);
  _exit(1);
}

std::string WordList(const std::vector<std::string>& words) {
  std::string out = "[";
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += ' ';
    out += words[i];
  }
  out += ']';
  return out;
}

std::string DebugQuote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendQuoted(out, text);
  return out;
}

std::string DebugList(const std::vector<std::string>& words) {
  std::string out = "[]string{";
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += ", ";
    AppendQuoted(out, words[i]);
  }
  out += '}';
  return out;
}

std::string RenderTerminal(Level level, std::string_view msg, long elapsed_seconds) {
  const LevelInfo info = Describe(level);
  if (!msg.empty() && msg.back() == '\n') msg.remove_suffix(1);
  std::string out;
  out.reserve(msg.size() + kPadWidth + 24);
  fmt::format_to(std::back_inserter(out), "\x1b[{}m{}\x1b[0m[{:04d}] ", info.colour, info.tag,
                 elapsed_seconds);
  out += msg;
  const size_t chars = CountCharacters(msg);
  if (chars < kPadWidth) out.append(kPadWidth - chars, ' ');
  out += " \n";
  return out;
}

std::string RenderPlain(Level level, std::string_view msg, long unix_time) {
  std::string out;
  out.reserve(msg.size() + 64);
  out += "time=\"";
  AppendLocalTime(out, unix_time);
  out += "\" level=";
  out += Describe(level).name;
  if (!msg.empty()) {
    out += " msg=";
    AppendValue(out, msg);
  }
  out += '\n';
  return out;
}

}  // namespace murvex::diaglog
