// The svg formatter: an SVG image of the text, one <text> element per line
// and a <tspan> per styled token, on a rectangle of the page colour, in the
// monospaced font that the image's own style sheet names. The image's size
// depends on the longest line, so the whole image is built before any of it
// is written.
#include <cstdint>
#include <string>
#include <vector>

#include "syntax/format/escape.h"
#include "syntax/format/formatters.h"

namespace murvex::syntax {
namespace {

constexpr int kPadding = 8;            // px around the text
constexpr int kLineHeight = 18;        // px, for the 14 px font
constexpr int kCharWidthMilli = 8430;  // 1/1000 px: 0.602 em of a 14 px monospaced font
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

class Lines {
 public:
  // Adds text (no line feed in it) to the current line, inside a tspan with
  // the given attributes when they are not empty; tabs become spaces to the
  // next tab stop.
  void Add(std::string_view text, const std::string& attributes) {
    if (text.empty()) return;
    std::string expanded;
    for (size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<uint8_t>(text[i]);
      if (c == '\t') {
        const size_t spaces = kTabStop - column_ % kTabStop;
        expanded.append(spaces, ' ');
        column_ += spaces;
        continue;
      }
      expanded += text[i];
      if ((c & 0xC0) != 0x80) ++column_;  // a character, not a continuation byte
    }
    if (!attributes.empty()) {
      current_ += "<tspan";
      current_ += attributes;
      current_ += '>';
    }
    AppendMarkupText(current_, expanded);
    if (!attributes.empty()) current_ += "</tspan>";
    if (column_ > widest_) widest_ = column_;
  }

  void EndLine() {
    lines_.push_back(std::move(current_));
    current_.clear();
    column_ = 0;
  }

  // Ends the last line if it holds anything.
  void Finish() {
    if (!current_.empty()) EndLine();
  }

  const std::vector<std::string>& lines() const { return lines_; }
  size_t widest() const { return widest_; }

 private:
  std::vector<std::string> lines_;
  std::string current_;
  size_t column_ = 0;
  size_t widest_ = 0;
};

}  // namespace

Status FormatSvg(FdWriter& out, const Style& style, TokenStream& tokens) {
  std::vector<std::string> attributes;
  attributes.reserve(style.entries().size());
  for (const Style::Resolved& r : style.entries()) attributes.push_back(Presentation(r.attributes));
  const std::string none;

  Lines lines;
  Token t;
  while (tokens.Next(t)) {
    const int slot = style.Slot(t.type);
    const std::string& a = slot >= 0 ? attributes[slot] : none;
    std::string_view text = t.text;
    for (size_t lf; (lf = text.find('\n')) != std::string_view::npos; text.remove_prefix(lf + 1)) {
      lines.Add(text.substr(0, lf), a);
      lines.EndLine();
    }
    lines.Add(text, a);
  }
  if (!tokens.status().ok()) return tokens.status();
  lines.Finish();

  const uint64_t width = 2 * kPadding + (uint64_t{lines.widest()} * kCharWidthMilli + 999) / 1000;
  const uint64_t height = 2 * kPadding + uint64_t{lines.lines().size()} * kLineHeight;
  const std::string w = std::to_string(width), h = std::to_string(height);
  std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xml:space=\"preserve\" width=\"" +
      w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
      "\">\n"
      "<style>text{font-family:\"DejaVu Sans Mono\",Menlo,Consolas,\"Liberation "
      "Mono\",monospace;font-size:14px;white-space:pre}</style>\n";
  if (style.page_background()) {
    head += "<rect width=\"100%\" height=\"100%\" fill=\"" + ColourHex(*style.page_background()) +
            "\"/>\n";
  }
  head += "<g";
  if (style.page_colour()) AppendAttribute(head, "fill", ColourHex(*style.page_colour()));
  head += ">\n";
  out.Write(head);

  std::string line;
  for (size_t i = 0; i < lines.lines().size() && !out.failed(); ++i) {
    if (lines.lines()[i].empty()) continue;
    line = "<text x=\"" + std::to_string(kPadding) + "\" y=\"" +
           std::to_string(kPadding + (i + 1) * kLineHeight - 4) + "\">";
    line += lines.lines()[i];
    line += "</text>\n";
    out.Write(line);
  }
  out.Write("</g>\n</svg>\n");
  return Finish(out, tokens);
}

}  // namespace murvex::syntax
