// ScreenModel: the 80x25 colour text screen that every console backend keeps.
//
// It holds a character (a code page 437 byte) and a foreground colour per
// cell, the output window and the window-relative cursor, and applies the
// text-screen rules: text that passes the window's right edge wraps, and a
// line end on the window's last row scrolls the window up by one row. Every
// byte is a glyph; nothing written can act as a control or escape sequence.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "render/screen.h"

namespace zolt {

// The PC text screen: as wide as the screen a caller sees, 25 rows high.
inline constexpr int kScreenColumns = render::kColumns;
inline constexpr int kScreenRows = 25;

// The 16 foreground colours of the PC text screen, by number.
enum class Colour : std::uint8_t {
  kBlack = 0,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};

struct Cell {
  std::uint8_t ch = ' ';
  Colour colour = Colour::kLightGrey;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A rectangle of the screen in absolute 1-based columns and rows, inclusive.
struct Window {
  int left = 1;
  int top = 1;
  int right = kScreenColumns;
  int bottom = kScreenRows;
  friend bool operator==(const Window&, const Window&) = default;
};

class ScreenModel {
 public:
  static constexpr int kColumns = kScreenColumns;
  static constexpr int kRows = kScreenRows;

  ScreenModel();

  void SetColour(Colour colour) { colour_ = colour; }
  Colour colour() const { return colour_; }

  // Restricts output to the rectangle and homes the cursor; a rectangle that
  // is empty or leaves the screen is ignored.
  void SetWindow(const Window& window);
  const Window& window() const { return window_; }

  void ClearScreen();       // the whole screen; the cursor goes home
  void ClearWindow();       // the window; the cursor goes to column 1, row 1 of it
  void ClearToEndOfLine();  // from the cursor to the window's right edge
  // Window-relative; a position outside the window is ignored.
  void MoveCursor(int column, int row);
  int column() const { return column_; }  // window-relative, 1-based
  int row() const { return row_; }

  void Write(std::string_view text);
  void NewLine();

  // Absolute 1-based screen coordinates.
  const Cell& At(int column, int row) const;
  // The characters of a screen row, all 80 of them.
  std::string RowText(int row) const;

  // Called after the window's contents moved up by one row.
  void SetScrollListener(std::function<void(const Window&)> listener) { onScroll_ = std::move(listener); }

 private:
  Cell& CellAt(int column, int row);
  void Blank(int left, int top, int right, int bottom);
  void ScrollUp();
  int Width() const { return window_.right - window_.left + 1; }
  int Height() const { return window_.bottom - window_.top + 1; }

  std::array<Cell, kColumns * kRows> cells_;
  Window window_;
  int column_ = 1;
  int row_ = 1;
  Colour colour_ = Colour::kLightGrey;
  std::function<void(const Window&)> onScroll_;
};

}  // namespace zolt
