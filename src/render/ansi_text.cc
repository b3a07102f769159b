#include "render/ansi_text.h"

#include <algorithm>

#include "render/renderer.h"

namespace zolt::render {
namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kClearHome = "\x1b[2J\x1b[H";
constexpr std::string_view kLineEnd = "\r\n";

// ANSI colour numbers of the PC colours 0-7 (the PC has blue where ANSI has red).
constexpr char kAnsiColour[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

// The full attribute from a reset, so no colour depends on the one before.
std::string Sgr(const Attribute& attribute) {
  std::string sgr = "\x1b[0;";
  if (attribute.foreground >= 8) sgr += "1;";
  if (attribute.blink) sgr += "5;";
  sgr += '3';
  sgr += kAnsiColour[attribute.foreground & 7];
  sgr += ";4";
  sgr += kAnsiColour[attribute.background & 7];
  sgr += 'm';
  return sgr;
}

char GlyphByte(std::uint8_t glyph) {
  if (glyph == 0) return ' ';
  if (glyph < 0x20 || glyph == 0x7F) return '?';
  return static_cast<char>(glyph);
}

bool StartsBoardCode(std::uint8_t glyph) { return glyph == '|' || glyph == '%' || glyph == '^'; }

// A blank on black looks the same in any foreground, so it may be left out.
bool IsEmpty(const Cell& cell) { return (cell.glyph == ' ' || cell.glyph == 0) && cell.attribute.background == kBlack; }

void AppendScreen(const Screen& screen, std::string& out) {
  out += kReset;
  out += kClearHome;
  // The colours the terminal writes in; unknown after a reset.
  Attribute pen;
  bool penKnown = false;
  bool previousFull = false;
  for (std::size_t r = 0; r < screen.rows.size(); ++r) {
    const Row& row = screen.rows[r];
    std::size_t length = row.size();
    while (length > 0 && IsEmpty(row[length - 1])) --length;
    // After a full row the cursor may still stand on it, waiting to wrap: only
    // a character written moves it on in every terminal, so write one.
    if (previousFull && length == 0) length = 1;
    for (std::size_t c = 0; c < length; ++c) {
      const Cell& cell = row[c];
      if (!penKnown || pen != cell.attribute) {
        out += Sgr(cell.attribute);
        pen = cell.attribute;
        penKnown = true;
      }
      out += GlyphByte(cell.glyph);
      if (StartsBoardCode(cell.glyph)) out += Sgr(cell.attribute);
    }
    // A full row moves the cursor on by itself; the last row gets a line end
    // only when the text left it.
    previousFull = length == row.size();
    const bool last = r + 1 == screen.rows.size();
    if (previousFull || (last && screen.cursor.row <= r)) continue;
    // A coloured background would paint the new row where the terminal scrolls.
    if (penKnown && (pen.background != kBlack || pen.blink)) {
      out += kReset;
      penKnown = false;
    }
    out += kLineEnd;
  }
}

}  // namespace

void AppendField(std::string& out, std::string_view text, std::size_t width, char pad) {
  text = text.substr(0, width);
  out += text;
  out.append(width - text.size(), pad);
}

void AppendWord(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string AnsiText(const std::vector<Page>& pages) {
  std::string out;
  for (const Screen& screen : FinalScreens(pages)) AppendScreen(screen, out);
  out += kReset;
  return out;
}

std::string AnsiFile(const std::vector<Page>& pages, const SauceFields& fields) {
  std::string file = AnsiText(pages);
  const auto size = static_cast<std::uint32_t>(file.size());
  // The last screen's rows: those of its last page, none after a closing clear.
  const std::size_t lastRows = pages.empty() || pages.back().end == PageEnd::kClear ? 0 : pages.back().RowCount();
  const auto rows = static_cast<std::uint32_t>(std::min<std::size_t>(lastRows, 0xFFFF));
  file += '\x1a';
  file += "SAUCE00";
  AppendField(file, fields.title, 35, ' ');
  AppendField(file, "", 20, ' ');  // the author
  AppendField(file, fields.group, 20, ' ');
  AppendField(file, fields.date, 8, ' ');
  AppendWord(file, size, 4);
  file += '\x01';  // character data
  file += '\x01';  // ANSI
  AppendWord(file, kColumns, 2);
  AppendWord(file, rows, 2);
  AppendWord(file, 0, 4);  // TInfo3 and TInfo4
  file += '\0';            // no comment block
  file += '\0';            // no flags
  AppendField(file, "IBM VGA", 22, '\0');
  return file;
}

}  // namespace zolt::render
