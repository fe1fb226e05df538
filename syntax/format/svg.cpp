// The svg formatter: an SVG image of the text, one <text> element per line
// and a <tspan> per styled token, on a rectangle of the page colour, in the
// monospaced font that the image carries (svg_font.h). The image's size,
// in its first line, depends on the longest line and the number of lines, so
// it is measured first, on a second reading of the text (no lexing, one
// block held at a time); the tokens are then written as they come. Memory
// stays bounded by a block and a token, whatever the text's size.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "syntax/format/escape.h"
#include "syntax/format/formatters.h"
#include "syntax/format/svg_font.h"

namespace murvex::syntax {
namespace {

constexpr int kPadding = 8;            // px around the text
constexpr int kLineHeight = 18;        // px, for the 14 px font
constexpr int kCharWidthMilli = 8430;  // 1/1000 px: the font's advance, 0.602 em of 14 px
constexpr int kTabStop = 8;

void AppendAttribute(std::string& s, std::string_view name, std::string_view value) {
  s += ' ';
  s += name;
  s += "=\"";
  s += value;
  s += '"';
}

void AppendFlag(std::string& s, Flag flag, std::string_view name, std::string_view on,
                std::string_view off) {
  if (flag == Flag::kOn) AppendAttribute(s, name, on);
  if (flag == Flag::kOff) AppendAttribute(s, name, off);
}

// The presentation attributes of an entry (a tspan has no background).
std::string Presentation(const Attributes& a) {
  std::string s;
  if (a.colour) AppendAttribute(s, "fill", ColourHex(*a.colour));
  AppendFlag(s, a.bold, "font-weight", "bold", "normal");
  AppendFlag(s, a.italic, "font-style", "italic", "normal");
  AppendFlag(s, a.underline, "text-decoration", "underline", "none");
  return s;
}

// Columns as the image lays a line out: a tab goes on to the next tab stop,
// every other character (a byte that is not a UTF-8 continuation byte) takes
// one.
uint64_t Advance(uint64_t column, uint8_t c) {
  if (c == '\t') return column + kTabStop - column % kTabStop;
  return column + ((c & 0xC0) != 0x80);
}

struct Extent {
  uint64_t lines = 0;   // the last one counts when it holds anything
  uint64_t widest = 0;  // in columns
};

Result<Extent> Measure(const OpenText& open_text) {
  Result<std::unique_ptr<TextSource>> source = open_text();
  if (!source.ok()) return source.status();
  Extent extent;
  uint64_t column = 0;
  bool in_line = false;  // the current line holds something
  std::string block;
  for (;;) {
    block.clear();
    const Result<bool> more = source.value()->ReadMore(block);
    if (!more.ok()) return more.status();
    if (!more.value()) break;
    for (const char ch : block) {
      const auto c = static_cast<uint8_t>(ch);
      if (c != '\n') {
        column = Advance(column, c);
        in_line = true;
        continue;
      }
      if (column > extent.widest) extent.widest = column;
      ++extent.lines;
      column = 0;
      in_line = false;
    }
  }
  if (column > extent.widest) extent.widest = column;
  if (in_line) ++extent.lines;
  return extent;
}

// Writes the lines of the token texts, each non-empty one as a <text>
// element, up to the measured number of lines: a file that has grown since
// it was measured gives no more lines than the image has room for.
class LineWriter {
 public:
  LineWriter(FdWriter& out, uint64_t lines) : out_(out), lines_(lines) {}

  // False once every line the image has room for is written.
  bool more() const { return line_ < lines_; }

  // Writes text (no line feed in it) on the current line, inside a tspan
  // with the given attributes when they are not empty; tabs become spaces to
  // the next tab stop.
  void Add(std::string_view text, const std::string& attributes) {
    if (text.empty()) return;
    run_.clear();
    if (!in_text_) {
      run_ = "<text x=\"" + std::to_string(kPadding) + "\" y=\"" +
             std::to_string(kPadding + (line_ + 1) * kLineHeight - 4) + "\">";
      in_text_ = true;
    }
    if (!attributes.empty()) {
      run_ += "<tspan";
      run_ += attributes;
      run_ += '>';
    }
    if (std::memchr(text.data(), '\t', text.size()) == nullptr) {
      for (const char c : text) column_ = Advance(column_, static_cast<uint8_t>(c));
      AppendMarkupText(run_, text);
    } else {
      expanded_.clear();
      for (const char c : text) {
        const uint64_t next = Advance(column_, static_cast<uint8_t>(c));
        if (c == '\t') {
          expanded_.append(next - column_, ' ');
        } else {
          expanded_ += c;
        }
        column_ = next;
      }
      AppendMarkupText(run_, expanded_);
    }
    if (!attributes.empty()) run_ += "</tspan>";
    out_.Write(run_);
  }

  void EndLine() {
    Close();
    column_ = 0;
    ++line_;
  }

  // Ends the current line's element if one is open.
  void Close() {
    if (in_text_) out_.Write("</text>\n");
    in_text_ = false;
  }

 private:
  FdWriter& out_;
  const uint64_t lines_;
  uint64_t line_ = 0;
  uint64_t column_ = 0;
  bool in_text_ = false;
  std::string run_;
  std::string expanded_;
};

}  // namespace

Status FormatSvg(FdWriter& out, const Style& style, TokenStream& tokens,
                 const OpenText& open_text) {
  const Result<Extent> extent = Measure(open_text);
  if (!extent.ok()) return extent.status();

  const uint64_t width = 2 * kPadding + (extent.value().widest * kCharWidthMilli + 999) / 1000;
  const uint64_t height = 2 * kPadding + extent.value().lines * kLineHeight;
  const std::string w = std::to_string(width), h = std::to_string(height);
  std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xml:space=\"preserve\" width=\"" +
      w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
      "\">\n"
      "<style>@font-face{font-family:\"DejaVu Sans Mono subset\";"
      "src:url(data:font/woff2;base64,";
  out.Write(head);
  out.Write(SvgFontWoff2Base64());
  // The characters that the embedded font lacks come from what is
  // installed, DejaVu Sans Mono itself first.
  head =
      ") format(\"woff2\")}text{font-family:\"DejaVu Sans Mono subset\",\"DejaVu Sans Mono\","
      "Menlo,Consolas,\"Liberation Mono\",monospace;font-size:14px;white-space:pre}</style>\n";
  if (style.page_background()) {
    head += "<rect width=\"100%\" height=\"100%\" fill=\"" + ColourHex(*style.page_background()) +
            "\"/>\n";
  }
  head += "<g";
  if (style.page_colour()) AppendAttribute(head, "fill", ColourHex(*style.page_colour()));
  head += ">\n";
  out.Write(head);

  std::vector<std::string> attributes;
  attributes.reserve(style.entries().size());
  for (const Style::Resolved& r : style.entries()) attributes.push_back(Presentation(r.attributes));
  const std::string none;

  LineWriter lines(out, extent.value().lines);
  Token t;
  // The stream is read to its end, so that a read error there is seen; a
  // token past the last line the image has room for ends it early.
  while (!out.failed() && tokens.Next(t) && lines.more()) {
    const int slot = style.Slot(t.type);
    const std::string& a = slot >= 0 ? attributes[slot] : none;
    std::string_view text = t.text;
    for (size_t lf; lines.more() && (lf = text.find('\n')) != std::string_view::npos;
         text.remove_prefix(lf + 1)) {
      lines.Add(text.substr(0, lf), a);
      lines.EndLine();
    }
    if (lines.more()) lines.Add(text, a);
  }
  lines.Close();
  if (!out.failed() && tokens.status().ok()) out.Write("</g>\n</svg>\n");
  return Finish(out, tokens);
}

}  // namespace murvex::syntax
