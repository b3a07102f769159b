/*
 * Drives the text screen and the keyboard for the program's stages. The operations that change the
 * screen share one pattern: check for a pending break, change the model, then hand the backend an
 * event to render. Text, line-end and cursor events carry the position from before the change, so
 * it is read before the model moves. Keys pass through TakeKey, which turns Ctrl-C into a break;
 * EditLine adds echo and erasing, and ReadLine and ReadNumber build on it. EndRun clears the break
 * first, as its own writes would otherwise throw.
 */
#include "console/console.h"

#include <string>

#include "console/break_signal.h"
#include "core/run_end.h"
#include "text/text.h"

namespace zolt {

void Console::CheckBreak() {
  if (BreakRequested()) throw BreakStop{};
}

void Console::ShutOutBreaks() {
  // False means that a break was already pending. The zolt:: picks the free function, which the
  // member of the same name hides.
  if (!zolt::ShutOutBreaks()) throw BreakStop{};
}

void Console::ReopenToBreaks() { zolt::ReopenToBreaks(); }

int Console::EndRun(const RunEnd& end) noexcept {
  ClearBreak();
  if (end.message.empty()) return end.status;
  // The method is noexcept, so an exception that got out of here would terminate the program
  // before the status is returned.
  try {
    if (!end.atCursor) {
      if (CursorColumn() != 1) NewLine();
      SetColour(Colour::kLightGrey);
    }
    Write(end.message);
    NewLine();
  } catch (...) {
  }
  return end.status;
}

void Console::Pulse() {
  CheckBreak();
  Render({ConsoleEvent::Kind::kPulse});
}

void Console::SetColour(Colour colour) {
  CheckBreak();
  screen_.SetColour(colour);
  Render({ConsoleEvent::Kind::kColour});
}

void Console::SetWindow(int left, int top, int right, int bottom) {
  CheckBreak();
  screen_.SetWindow(Window{left, top, right, bottom});
  Render({ConsoleEvent::Kind::kWindow});
}

void Console::ClearScreen() {
  CheckBreak();
  screen_.ClearScreen();
  Render({ConsoleEvent::Kind::kCleared});
}

void Console::ClearWindow() {
  CheckBreak();
  screen_.ClearWindow();
  Render({ConsoleEvent::Kind::kCleared});
}

void Console::ClearToEndOfLine() {
  CheckBreak();
  screen_.ClearToEndOfLine();
  Render({ConsoleEvent::Kind::kCleared});
}

void Console::MoveCursor(int column, int row) {
  CheckBreak();
  const int fromColumn = screen_.column();
  const int fromRow = screen_.row();
  screen_.MoveCursor(column, row);
  Render({ConsoleEvent::Kind::kCursorMoved, {}, fromColumn, fromRow});
}

int Console::CursorColumn() {
  CheckBreak();
  return screen_.column();
}

int Console::CursorRow() {
  CheckBreak();
  return screen_.row();
}

void Console::Write(std::string_view text) {
  CheckBreak();
  const int column = screen_.column();
  const int row = screen_.row();
  screen_.Write(text);
  Render({ConsoleEvent::Kind::kText, text, column, row});
}

void Console::WriteNumber(std::int64_t value) { Write(std::to_string(value)); }

void Console::NewLine() {
  CheckBreak();
  const int column = screen_.column();
  const int row = screen_.row();
  screen_.NewLine();
  Render({ConsoleEvent::Kind::kNewLine, {}, column, row});
}

bool Console::KeyAvailable() {
  CheckBreak();
  return PollKey();
}

void Console::AwaitKey() {
  CheckBreak();
  while (!PollKey()) {
    BlockForKey();
    // BlockForKey may return on a signal with no key waiting, so the break is checked before it
    // waits again.
    CheckBreak();
  }
}

std::uint8_t Console::TakeKey() {
  AwaitKey();
  const std::uint8_t k = NextKey();
  if (k == key::kCtrlC) {
    // RequestBreak changes nothing while breaks are shut out; CheckBreak then does not throw and
    // the key is returned as 3, which EditLine ignores.
    RequestBreak();
    CheckBreak();
  }
  return k;
}

std::uint8_t Console::ReadKey() { return TakeKey(); }

std::string Console::EditLine() {
  std::string line;
  const auto erase = [this](std::size_t count) {
    for (; count > 0; --count) {
      if (screen_.column() > 1) {
        MoveCursor(screen_.column() - 1, screen_.row());
      } else if (screen_.row() > 1) {
        // At the first column the character to erase ends the row above: in a window from 1 to 80
        // that is column 80 - 1 + 1 = 80.
        MoveCursor(screen_.window().right - screen_.window().left + 1, screen_.row() - 1);
      }
      const int column = screen_.column();
      const int row = screen_.row();
      Write(" ");
      // Writing the blank moved the cursor on, so it goes back to where the next character
      // belongs.
      MoveCursor(column, row);
    }
  };
  for (;;) {
    const std::uint8_t k = TakeKey();
    if (k == key::kEnter) break;
    if (k == key::kExtended) {
      TakeKey();  // the scan code of a key without a character: not text
    } else if (k == key::kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        erase(1);
      }
    } else if (k == key::kEscape) {
      erase(line.size());
      line.clear();
    } else if (k >= 0x20 && k != 0x7F && line.size() < kMaxLineLength) {  // 0x7F is DEL, a control
      line.push_back(static_cast<char>(k));
      Write(std::string_view(line).substr(line.size() - 1));
    }
  }
  NewLine();
  return line;
}

std::string Console::ReadLine() {
  CheckBreak();
  return EditLine();
}

std::optional<std::uint16_t> Console::ReadNumber() {
  for (;;) {
    const std::string line = ReadLine();
    std::size_t start = 0;
    while (start < line.size() && static_cast<unsigned char>(line[start]) <= 0x20) ++start;
    if (start == line.size()) continue;
    std::size_t end = start;
    while (end < line.size() && static_cast<unsigned char>(line[end]) > 0x20) ++end;
    // For "  12 abc" start is 2 and end is 4, so ParseCount gets "12".
    return ParseCount(std::string_view(line).substr(start, end - start));
  }
}

}  // namespace zolt
