/*
 * Paints the 80 by 25 screen model into the console as one block of character cells. Drawing is
 * lazy: a console event marks the picture stale, and Flush repaints all of it from the model once
 * the refresh interval has passed, before a key poll or wait, or on destruction. The saved console
 * state supplies the background and puts the colours back when it is destroyed, after the
 * destructor's body.
 */
#include "windows/classic_console.h"

#include <algorithm>
#include <array>

#include "text/cp437.h"

namespace zolt {
namespace {

constexpr int kColumns = ScreenModel::kColumns;
constexpr int kRows = ScreenModel::kRows;
// The background half of a console attribute (the PC's own layout: the low
// four bits are the foreground colour, by the same numbers).
constexpr WORD kBackground = 0x00F0;

bool IsBlank(const Cell& cell) { return cell.ch == ' ' || cell.ch == 0; }

}  // namespace

ClassicConsole::ClassicConsole(HANDLE output, std::unique_ptr<KeyInput> keys, std::chrono::milliseconds refresh,
                               bool colours)
    : output_(output),
      state_(output),
      keys_(std::move(keys)),
      refresh_(refresh),
      colours_(colours),
      lastFlush_(std::chrono::steady_clock::now()) {
  // Has to follow state_, which records the colours that the clearing fills the buffer with.
  ClaimConsoleBuffer(output_, state_.attributes());
}

ClassicConsole::~ClassicConsole() {
  // Comes first because a repaint moves the cursor, which would undo the placing below.
  Flush();
  const ScreenModel& screen = this->screen();
  int lastUsed = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (!IsBlank(screen.At(column, row))) lastUsed = row;
    }
  }
  const int cursorRow = screen.window().top + screen.row() - 1;
  const bool cursorInText = screen.window().left + screen.column() - 1 > 1;
  // With text down to row 10 and the cursor on row 12, this gives 12 if the cursor is in column 1
  // and 13 otherwise, so a line begun there is not overwritten.
  const int leave = std::max(lastUsed + 1, cursorInText ? cursorRow + 1 : cursorRow);  // 1-based
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const int bufferRows = ::GetConsoleScreenBufferInfo(output_, &info) ? info.dwSize.Y : kRows;
  if (leave <= bufferRows) {
    ::SetConsoleCursorPosition(output_, COORD{0, static_cast<SHORT>(leave - 1)});
  } else {  // below the buffer's last row: make a fresh one
    ::SetConsoleCursorPosition(output_, COORD{0, static_cast<SHORT>(bufferRows - 1)});
    DWORD wrote = 0;
    ::WriteConsoleW(output_, L"\n", 1, &wrote, nullptr);
  }
}

void ClassicConsole::Flush() {
  if (dirty_) {
    const ScreenModel& screen = this->screen();
    const WORD background = state_.attributes() & kBackground;
    // Row by row, counted from 0: column 3 of row 2 is cell 1 * 80 + 2 = 82.
    std::array<CHAR_INFO, kColumns * kRows> cells{};
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        const Cell& cell = screen.At(column, row);
        CHAR_INFO& shown = cells[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
        shown.Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(cell.ch));
        // A blank shows no foreground: it keeps the console's own colours.
        shown.Attributes = IsBlank(cell) || !colours_ ? state_.attributes()
                                                      : static_cast<WORD>(background | static_cast<WORD>(cell.colour));
      }
    }
    SMALL_RECT region{0, 0, kColumns - 1, kRows - 1};
    ::WriteConsoleOutputW(output_, cells.data(), COORD{kColumns, kRows}, COORD{0, 0}, &region);
    // Window and cursor both count from 1 and the console from 0, hence the 2 taken off: left 1
    // and column 1 give 0.
    const Window& window = screen.window();
    ::SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(window.left + screen.column() - 2),
                                              static_cast<SHORT>(window.top + screen.row() - 2)});
    dirty_ = false;
  }
  lastFlush_ = std::chrono::steady_clock::now();
}

void ClassicConsole::Render(const ConsoleEvent&) {
  dirty_ = true;
  // No timer runs here: a change inside the interval stays pending until a later event, a key poll
  // or wait, or the destructor.
  if (std::chrono::steady_clock::now() - lastFlush_ >= refresh_) Flush();
}

bool ClassicConsole::PollKey() {
  Flush();
  return keys_->Poll();
}

void ClassicConsole::BlockForKey() {
  Flush();
  keys_->Wait();
}

std::uint8_t ClassicConsole::NextKey() { return keys_->Next(); }

}  // namespace zolt
