// The html formatter: a standalone HTML document, the text in one <pre>
// painted in the style's page colours, each styled token in a <span> with
// its style inline, so that the page needs no style sheet.
#include <string>
#include <vector>

#include "syntax/format/escape.h"
#include "syntax/format/formatters.h"

namespace murvex::syntax {
namespace {

void AppendDeclaration(std::string& css, std::string_view declaration) {
  if (!css.empty()) css += ';';
  css += declaration;
}

void AppendFlag(std::string& css, Flag flag, std::string_view on, std::string_view off) {
  if (flag == Flag::kOn) AppendDeclaration(css, on);
  if (flag == Flag::kOff) AppendDeclaration(css, off);
}

std::string Css(const Attributes& a) {
  std::string css;
  if (a.colour) AppendDeclaration(css, "color:" + ColourHex(*a.colour));
  if (a.background) AppendDeclaration(css, "background-color:" + ColourHex(*a.background));
  if (a.border) AppendDeclaration(css, "border:1px solid " + ColourHex(*a.border));
  AppendFlag(css, a.bold, "font-weight:bold", "font-weight:normal");
  AppendFlag(css, a.italic, "font-style:italic", "font-style:normal");
  AppendFlag(css, a.underline, "text-decoration:underline", "text-decoration:none");
  return css;
}

// The <pre>'s own style: the page colours and whatever the Background entry
// sets besides.
std::string PageCss(const Style& style) {
  Attributes page;
  const int slot = style.Slot(TokenType::Background);
  if (slot >= 0 && style.entries()[slot].type == TokenType::Background) {
    page = style.entries()[slot].attributes;
  }
  page.colour = style.page_colour();
  page.background = style.page_background();
  std::string css = Css(page);
  AppendDeclaration(css, "tab-size:4");
  return css;
}

}  // namespace

Status FormatHtml(FdWriter& out, const Style& style, TokenStream& tokens, const OpenText&) {
  const std::string page = PageCss(style);
  out.Write(
      "<!DOCTYPE html>\n"
      "<html>\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "</head>\n"
      "<body>\n"
      "<pre style=\"");
  out.Write(page);
  out.Write("\">");

  std::vector<std::string> spans;  // per entry: the opening tag, or ""
  spans.reserve(style.entries().size());
  for (const Style::Resolved& r : style.entries()) {
    const std::string css = Css(r.attributes);
    spans.push_back(css.empty() ? "" : "<span style=\"" + css + "\">");
  }

  std::string text;
  Token t;
  while (!out.failed() && tokens.Next(t)) {
    const int slot = style.Slot(t.type);
    text.clear();
    const bool span = slot >= 0 && !spans[slot].empty();
    if (span) text += spans[slot];
    AppendMarkupText(text, t.text);
    if (span) text += "</span>";
    out.Write(text);
  }
  if (!out.failed() && tokens.status().ok()) {
    out.Write(
        "</pre>\n"
        "</body>\n"
        "</html>\n");
  }
  return Finish(out, tokens);
}

}  // namespace murvex::syntax
