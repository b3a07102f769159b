/*
 * Keeps the screen as one row-major array of cells and turns the window-relative cursor into
 * absolute coordinates when a cell is touched. Write stores glyphs and calls NewLine at the right
 * edge, which scrolls the window when the cursor is on its last row. The cursor therefore rests on
 * a cell inside the window between calls.
 */
#include "console/screen_model.h"

#include <algorithm>

namespace zolt {

ScreenModel::ScreenModel() { cells_.fill(Cell{}); }

// Row 2, column 1 is index (2 - 1) * 80 + 0 = 80. Coordinates are not checked here, so callers
// must pass a position on the screen; At clamps its own.
Cell& ScreenModel::CellAt(int column, int row) {
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
}

const Cell& ScreenModel::At(int column, int row) const {
  column = std::clamp(column, 1, kColumns);
  row = std::clamp(row, 1, kRows);
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
}

std::string ScreenModel::RowText(int row) const {
  std::string text;
  text.reserve(kColumns);
  for (int column = 1; column <= kColumns; ++column) text.push_back(static_cast<char>(At(column, row).ch));
  return text;
}

void ScreenModel::Blank(int left, int top, int right, int bottom) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) CellAt(c, r) = Cell{' ', colour_};
  }
}

void ScreenModel::SetWindow(const Window& window) {
  // A refused rectangle leaves the old window and the cursor as they were.
  if (window.left < 1 || window.top < 1 || window.right > kColumns || window.bottom > kRows ||
      window.left > window.right || window.top > window.bottom) {
    return;
  }
  window_ = window;
  column_ = 1;
  row_ = 1;
}

void ScreenModel::ClearScreen() {
  Blank(1, 1, kColumns, kRows);
  // Home is relative to the window, which stays in force although the whole screen was blanked.
  column_ = 1;
  row_ = 1;
}

void ScreenModel::ClearWindow() {
  Blank(window_.left, window_.top, window_.right, window_.bottom);
  column_ = 1;
  row_ = 1;
}

void ScreenModel::ClearToEndOfLine() {
  const int r = window_.top + row_ - 1;
  Blank(window_.left + column_ - 1, r, window_.right, r);
}

void ScreenModel::MoveCursor(int column, int row) {
  if (column < 1 || row < 1 || column > Width() || row > Height()) return;
  column_ = column;
  row_ = row;
}

void ScreenModel::ScrollUp() {
  // Copying from the top down reads a row before it is overwritten.
  for (int r = window_.top; r < window_.bottom; ++r) {
    for (int c = window_.left; c <= window_.right; ++c) CellAt(c, r) = CellAt(c, r + 1);
  }
  Blank(window_.left, window_.bottom, window_.right, window_.bottom);
  if (onScroll_) onScroll_(window_);
}

void ScreenModel::NewLine() {
  column_ = 1;
  if (row_ < Height()) {
    ++row_;
  } else {
    ScrollUp();
  }
}

void ScreenModel::Write(std::string_view text) {
  for (const char ch : text) {
    CellAt(window_.left + column_ - 1, window_.top + row_ - 1) = Cell{static_cast<std::uint8_t>(ch), colour_};
    // The wrap comes right after the last column is filled, not before the next character, so a
    // full last row scrolls at once.
    if (column_ < Width()) {
      ++column_;
    } else {
      NewLine();
    }
  }
}

}  // namespace zolt
