// Fuzzes the formatters with token texts that a file could hold: every
// formatter in a style the input chooses. Checked beyond memory and UB
// faults: noop writes exactly the token texts with their control characters
// made "?" and nothing a terminal would act on; the terminal formatters write noop's
// output and only SGR sequences besides, the same ones all along a token's
// text and none at a line feed or the end; json is an array with one object a
// line whose values decode to the token texts (invalid UTF-8 as U+FFFD);
// tokens writes one line per token; html and svg, like json and tokens, are
// valid UTF-8 without control characters but TAB and LF.
//
// Input: byte 0 chooses the style (modulo the number of styles); then tokens,
// each a type byte (modulo the table below), a length byte n and n bytes of
// text (fewer at the end of the input).
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/fd_writer.h"
#include "base/terminal_text.h"
#include "fuzz/oracle.h"
#include "syntax/format/formatter.h"
#include "syntax/format/styles.h"
#include "syntax/format/test_tokens.h"

namespace {

using namespace murvex;
using namespace murvex::syntax;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr TokenType kTypes[] = {
    TokenType::Text,          TokenType::TextWhitespace,   TokenType::Keyword,
    TokenType::KeywordType,   TokenType::NameFunction,     TokenType::NameBuiltinPseudo,
    TokenType::LiteralString, TokenType::LiteralStringDoc, TokenType::LiteralNumberHex,
    TokenType::Comment,       TokenType::CommentPreproc,   TokenType::GenericDeleted,
    TokenType::Error,         TokenType::Punctuation,      TokenType::Operator,
    TokenType::Other,
};

using Item = testing::VectorTokens::Item;

// What the formatter writes, read back from a memory file.
std::string Run(FormatFunc format, const Style& style, const std::vector<Item>& items) {
  const int fd = memfd_create("format_fuzz", MFD_CLOEXEC);
  Check(fd >= 0);
  {
    FdWriter out(fd);
    testing::BorrowedTokens tokens(items);
    Check(format(out, style, tokens, testing::TextOf(items)).ok());
    Check(out.Flush().ok());
  }
  std::string text;
  char buf[65536];
  ssize_t n;
  Check(lseek(fd, 0, SEEK_SET) == 0);
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fd);
  return text;
}

// The length of the valid UTF-8 sequence at s[i] and its code point; 0 when
// there is none (s[i] < 0x80 counts as a sequence of one).
ORACLE size_t Utf8At(std::string_view s, size_t i, uint32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[i + k]); };
  if (b(0) < 0x80) {
    cp = b(0);
    return 1;
  }
  size_t len = b(0) >= 0xF0 ? 4 : b(0) >= 0xE0 ? 3 : b(0) >= 0xC0 ? 2 : 0;
  if (len == 0 || b(0) > 0xF4 || i + len > s.size()) return 0;
  cp = b(0) & (0xFF >> (len + 1));
  for (size_t k = 1; k < len; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b(k) & 0x3F);
  }
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Valid UTF-8 without control characters other than TAB and LF.
ORACLE void CheckCleanText(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    uint32_t cp;
    const size_t len = Utf8At(s, i, cp);
    Check(len > 0);
    Check(cp == '\t' || cp == '\n' || (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp <= 0x9F)));
    i += len;
  }
}

// The text as the JSON formatter should carry it: invalid UTF-8 as U+FFFD.
ORACLE std::string Repaired(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp;
    const size_t len = Utf8At(s, i, cp);
    if (len == 0) {
      out += "\xef\xbf\xbd";
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

ORACLE void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes the JSON string body at s[i..] up to its closing quote; i ends
// after the quote.
ORACLE std::string JsonString(std::string_view s, size_t& i) {
  std::string out;
  for (;;) {
    Check(i < s.size());
    const char c = s[i++];
    if (c == '"') return out;
    Check(static_cast<uint8_t>(c) >= 0x20);
    if (c != '\\') {
      out += c;
      continue;
    }
    Check(i < s.size());
    const char e = s[i++];
    switch (e) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        Check(i + 4 <= s.size());
        uint32_t cp = 0;
        for (int k = 0; k < 4; ++k) {
          const char h = s[i++];
          Check(std::isxdigit(static_cast<unsigned char>(h)));
          cp = cp * 16 + static_cast<uint32_t>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
        }
        Check(cp < 0xD800 || cp > 0xDFFF);  // never written as surrogate pairs
        AppendUtf8(out, cp);
        break;
      }
      default:
        Check(false);
    }
  }
}

ORACLE void CheckJson(std::string_view out, const std::vector<Item>& items) {
  CheckCleanText(out);
  std::vector<std::string_view> lines;
  for (size_t start = 0, nl; start < out.size(); start = nl + 1) {
    nl = out.find('\n', start);
    Check(nl != std::string_view::npos);
    lines.push_back(out.substr(start, nl - start));
  }
  Check(lines.size() == items.size() + 2);
  Check(lines.front() == "[" && lines.back() == "]");
  for (size_t k = 0; k < items.size(); ++k) {
    std::string_view line = lines[k + 1];
    const std::string head =
        "  {\"type\": \"" + TokenTypeLabel(items[k].type) + "\", \"value\": \"";
    Check(line.substr(0, head.size()) == head);
    size_t i = head.size();
    Check(JsonString(line, i) == Repaired(items[k].text));
    Check(line.substr(i) == (k + 1 < items.size() ? "}," : "}"));
  }
}

// out with every SGR sequence (ESC "[" digits and semicolons "m") removed;
// no other escape may be left.
ORACLE std::string WithoutSgr(std::string_view out) {
  std::string plain;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\x1b') {
      plain += out[i];
      continue;
    }
    Check(i + 1 < out.size() && out[i + 1] == '[');
    size_t j = i + 2;
    while (j < out.size() && (std::isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';')) {
      ++j;
    }
    Check(j < out.size() && out[j] == 'm');
    i = j;
  }
  return plain;
}

// The terminal formatters' output as a terminal shows it: each text byte
// with the SGR sequences in force (those since the last reset) holds the
// same attributes wherever its token's text goes, a line feed and the end
// of the output hold none, so that a reader that stops after any line gets
// a terminal as it was. starts[k] is where token k's text begins in the
// text without sequences.
ORACLE void CheckCells(std::string_view out, const std::vector<size_t>& starts) {
  std::string on;  // the sequences in force
  size_t text = 0, token = 0;
  std::string token_on;  // what token's non-LF bytes hold so far
  bool token_seen = false;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b') {
      const size_t m = out.find('m', i);
      const std::string_view sgr = out.substr(i, m + 1 - i);
      if (sgr == "\x1b[0m") {
        on.clear();
      } else {
        on += sgr;
      }
      i = m;
      continue;
    }
    while (token + 1 < starts.size() && starts[token + 1] <= text) {
      ++token;
      token_seen = false;
    }
    if (out[i] == '\n') {
      Check(on.empty());
    } else if (!token_seen) {
      token_on = on;
      token_seen = true;
    } else {
      Check(on == token_on);
    }
    ++text;
  }
  Check(on.empty());
}

// No byte that a terminal would act on: C0 but TAB and LF, DEL, C1 encoded
// in UTF-8, and raw bytes 0x80 to 0x9F outside a valid sequence.
ORACLE void CheckTerminalSafe(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    uint32_t cp;
    const size_t len = Utf8At(s, i, cp);
    if (len == 0) {
      Check(static_cast<uint8_t>(s[i]) > 0x9F);
      ++i;
      continue;
    }
    Check(cp == '\t' || cp == '\n' || (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp <= 0x9F)));
    i += len;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<std::string_view> styles = StyleNames();
  const StyleDef* def = FindStyle(styles[data[0] % styles.size()]);
  Check(def != nullptr);
  Result<Style> style = Style::Prepare(*def);
  Check(style.ok());

  std::vector<Item> items;
  // Token by token, as the formatters apply it: a lexer never splits a
  // character, and a sequence split here only turns more bytes into "?".
  std::string safe;
  std::vector<size_t> starts;
  for (size_t i = 1; i + 1 < size;) {
    const TokenType type = kTypes[data[i] % std::size(kTypes)];
    const size_t n = std::min<size_t>(data[i + 1], size - i - 2);
    items.push_back({type, std::string(reinterpret_cast<const char*>(data + i + 2), n)});
    starts.push_back(safe.size());
    AppendTerminalSafe(safe, items.back().text, KeepControls::kTabAndLineFeed);
    i += 2 + n;
  }

  const std::string noop = Run(FindFormatter("noop"), style.value(), items);
  Check(noop == safe);
  CheckTerminalSafe(noop);
  for (const char* name : {"terminal8", "terminal16", "terminal256", "terminal16m"}) {
    const std::string out = Run(FindFormatter(name), style.value(), items);
    Check(WithoutSgr(out) == noop);
    CheckCells(out, starts);
  }
  CheckJson(Run(FindFormatter("json"), style.value(), items), items);
  const std::string tokens = Run(FindFormatter("tokens"), style.value(), items);
  CheckCleanText(tokens);
  size_t lines = 0;
  for (const char c : tokens) lines += c == '\n';
  Check(lines == items.size());
  CheckCleanText(Run(FindFormatter("html"), style.value(), items));
  CheckCleanText(Run(FindFormatter("svg"), style.value(), items));
  return 0;
}
