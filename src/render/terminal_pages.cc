#include "render/terminal_pages.h"

#include <algorithm>
#include <array>

#include "text/cp437.h"

namespace zolt::render {
namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kClearHome = "\x1b[H\x1b[2J";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kPromptColour = "\x1b[0;97m";  // white

// The SGR foreground of each PC colour, as the console writes them.
constexpr std::array<int, 16> kForeground = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
// The ANSI number of the PC colours 0-7 (the PC has blue where ANSI has red).
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

// The whole attribute from a reset; a black background is the terminal's own.
std::string Sgr(const Attribute& attribute) {
  std::string sgr = "\x1b[0;" + std::to_string(kForeground[static_cast<std::size_t>(attribute.foreground & 15)]);
  if (attribute.background != kBlack)
    sgr += ";" + std::to_string(40 + kAnsiColour[static_cast<std::size_t>(attribute.background & 7)]);
  if (attribute.blink) sgr += ";5";
  return sgr + "m";
}

// The colours a cell is drawn in.
Attribute Drawn(const Cell& cell) { return cell.marked ? MarkedAttribute(cell.attribute) : cell.attribute; }

// A blank on black looks the same in any foreground, so it may be left out.
bool IsEmpty(const Cell& cell) {
  const Attribute attribute = Drawn(cell);
  return (cell.glyph == ' ' || cell.glyph == 0) && attribute.background == kBlack && !attribute.blink;
}

std::size_t DrawnLength(const Row& row) {
  std::size_t length = row.size();
  while (length > 0 && IsEmpty(row[length - 1])) --length;
  return length;
}

// Writes rows from the cursor's column 1 on, each after the first on a new
// row, and says where the terminal's cursor then stands.
class RowWriter {
 public:
  explicit RowWriter(TextEncoding encoding) : encoding_(encoding) {}

  void Rows(const std::vector<Row>& rows, std::string& out) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r > 0) LineEnd(out);
      WriteRow(rows[r], out);
    }
  }

  // To column 1 of the next row; a background must not paint the new row
  // where the terminal scrolls.
  void LineEnd(std::string& out) {
    if (penKnown_ && (pen_.background != kBlack || pen_.blink)) Reset(out);
    out += kLineEnd;
    column_ = 0;
  }

  void WriteRow(const Row& row, std::string& out) {
    const std::size_t length = DrawnLength(row);
    for (std::size_t c = 0; c < length; ++c) {
      const Cell& cell = row[c];
      const Attribute attribute = Drawn(cell);
      if (!penKnown_ || pen_ != attribute) {
        out += Sgr(attribute);
        pen_ = attribute;
        penKnown_ = true;
      }
      const std::string_view glyph(reinterpret_cast<const char*>(&cell.glyph), 1);
      out += encoding_ == TextEncoding::kUtf8 ? Cp437ToUtf8(glyph) : Cp437ToPrintableBytes(glyph);
    }
    column_ = static_cast<int>(length);
  }

  // To `column` (0-based) of the row the cursor is on.
  void Column(int column, std::string& out) {
    if (column == column_) return;
    out += column == 0 ? std::string("\r") : "\x1b[" + std::to_string(column + 1) + "G";
    column_ = column;
  }

  void Reset(std::string& out) {
    out += kReset;
    penKnown_ = false;
  }

 private:
  TextEncoding encoding_;
  Attribute pen_;
  bool penKnown_ = false;  // unknown at the start of a page, and after a reset
  int column_ = 0;         // kColumns: a wrap is pending
};

// Draws the page from where the previous one left the cursor, and leaves the
// cursor where the page's text did.
std::string Draw(const Page& page, bool startsScreen, TextEncoding encoding) {
  std::string out;
  RowWriter writer(encoding);
  if (startsScreen) {
    out += kReset;
    out += kClearHome;
  } else {
    out += '\r';
  }
  writer.Rows(page.rows, out);
  // The row the terminal's cursor is on now, and the one the page's cursor is on.
  const std::size_t onRow = page.rows.empty() ? page.firstRow : page.RowCount() - 1;
  for (std::size_t row = onRow; row < page.cursor.row; ++row) writer.LineEnd(out);
  writer.Column(page.cursor.column, out);
  writer.Reset(out);
  return out;
}

std::string ShowPrompt(const Page& page, std::string_view prompt) {
  const int room = kColumns - static_cast<int>(prompt.size());
  std::string out;
  if (page.cursor.column > room) out += "\x1b[" + std::to_string(std::max(room, 0) + 1) + "G";
  out += kPromptColour;
  out += prompt.substr(0, static_cast<std::size_t>(kColumns));
  out += kReset;
  return out;
}

std::string ErasePrompt(const Page& page, TextEncoding encoding) {
  std::string out = "\r\x1b[K";
  RowWriter writer(encoding);
  if (page.cursor.row >= page.firstRow && page.cursor.row < page.RowCount()) {
    writer.WriteRow(page.rows[page.cursor.row - page.firstRow], out);
  }
  writer.Column(page.cursor.column, out);
  writer.Reset(out);
  return out;
}

}  // namespace

Attribute MarkedAttribute(const Attribute& attribute) {
  const auto back = static_cast<std::uint8_t>(attribute.foreground & 7);
  if (back != attribute.background) return {attribute.background, back, attribute.blink};
  return {attribute.background, static_cast<std::uint8_t>(attribute.background == kLightGrey ? kBlack : kLightGrey),
          attribute.blink};
}

std::vector<TerminalPage> TerminalPages(const std::vector<Page>& pages, TextEncoding encoding,
                                        std::string_view prompt) {
  std::vector<TerminalPage> drawn;
  bool startsScreen = true;
  for (const Page& page : pages) {
    TerminalPage terminalPage{Draw(page, startsScreen, encoding), {}, {}};
    if (page.end == PageEnd::kPause) {
      terminalPage.showPrompt = ShowPrompt(page, prompt);
      terminalPage.erasePrompt = ErasePrompt(page, encoding);
    }
    drawn.push_back(std::move(terminalPage));
    startsScreen = page.end == PageEnd::kClear;
  }
  return drawn;
}

}  // namespace zolt::render
