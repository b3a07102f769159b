// The screen that a caller's ANSI terminal shows for a bulletin: 80 columns
// of cells, each a code page 437 glyph in a PC text colour, and the pages
// the text is cut into where it pauses or clears the screen. The screen has
// no fixed height: its rows are as many as the text reaches, so a long
// bulletin keeps its first rows (a backend with fewer rows scrolls or pages
// them itself).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zolt::render {

// The width of the caller's screen.
inline constexpr int kColumns = 80;

// PC text colour numbers.
inline constexpr std::uint8_t kBlack = 0;
inline constexpr std::uint8_t kLightGrey = 7;

// A cell's colours as the PC text screen holds them: foreground 0-15,
// background 0-7 and the blink bit.
struct Attribute {
  std::uint8_t foreground = kLightGrey;
  std::uint8_t background = kBlack;
  bool blink = false;

  friend bool operator==(const Attribute&, const Attribute&) = default;
};

// The colour of a fresh screen: light grey on black, the PC's default.
inline constexpr Attribute kDefaultAttribute{};

// One character position: a code page 437 glyph byte and its colours. A cell
// nothing was written to holds a blank in the default colour. A marked cell
// was drawn by a line the preview marks (RenderPages' markedLines); callers
// never see marks.
struct Cell {
  std::uint8_t glyph = ' ';
  Attribute attribute;
  bool marked = false;

  friend bool operator==(const Cell&, const Cell&) = default;
};

// One row of the screen, column 1 first.
using Row = std::array<Cell, kColumns>;

// A 0-based position on the screen.
struct Position {
  std::size_t row = 0;
  int column = 0;

  friend bool operator==(const Position&, const Position&) = default;
};

// What ends a page: a pause for a key (the prompt is not part of the cells
// and leaves nothing behind), a clear of the screen, or the end of the text.
enum class PageEnd { kPause, kClear, kEndOfText };

// The screen where the text is cut: the previous page's screen with its rows
// from `firstRow` on replaced by `rows` (firstRow is 0 on a page that starts
// on a cleared screen), so a pause does not copy the rows above the cursor.
struct Page {
  std::size_t firstRow = 0;
  std::vector<Row> rows;
  Position cursor;  // where the pause prompt appears on a kPause page
  PageEnd end = PageEnd::kEndOfText;

  // The number of rows of the page's whole screen.
  std::size_t RowCount() const { return firstRow + rows.size(); }
};

// A whole screen as the caller last sees it before it is cleared, or at the
// end of the text.
struct Screen {
  std::vector<Row> rows;
  Position cursor;
};

}  // namespace zolt::render
