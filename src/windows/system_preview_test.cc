#include "windows/system_preview.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "app/platform.h"
#include "app/preview.h"

namespace zolt {
namespace {

// A console to draw into: the test process's own, which Wine gives a program
// started on a terminal. The CTest case "windows.preview_in_the_console"
// runs this test on a pseudo-terminal and sets ZOLT_NEEDS_CONSOLE.
bool HaveConsole() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

struct ConsoleCell {
  wchar_t ch;
  WORD attributes;
};

ConsoleCell CellAt(HANDLE buffer, SHORT column, SHORT row) {
  CHAR_INFO cell{};
  SMALL_RECT region{column, row, column, row};
  ::ReadConsoleOutputW(buffer, &cell, COORD{1, 1}, COORD{0, 0}, &region);
  return {cell.Char.UnicodeChar, cell.Attributes};
}

// The preview drawn into a screen buffer of the console, read back cell by
// cell: a page, a pause that takes the key waiting in the console's input
// and leaves no prompt behind, the next page.
TEST(WindowsPreviewTest, DrawsThePagesInColourIntoTheConsole) {
  if (!HaveConsole()) {
    if (std::getenv("ZOLT_NEEDS_CONSOLE") != nullptr) FAIL() << "no console on the terminal";
    GTEST_SKIP() << "no console: windows.preview_in_the_console runs this on a terminal";
  }
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE buffer = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                    nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  ASSERT_NE(buffer, INVALID_HANDLE_VALUE);
  // The window first, so that the buffer may be as narrow as it.
  const SMALL_RECT window{0, 0, 79, 24};
  ::SetConsoleWindowInfo(buffer, TRUE, &window);
  ::SetConsoleScreenBufferSize(buffer, COORD{80, 50});
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(buffer, &info));
  ASSERT_GE(info.srWindow.Right - info.srWindow.Left + 1, 80) << "a console narrower than the bulletin";
  ::FlushConsoleInputBuffer(input);
  INPUT_RECORD key{};
  key.EventType = KEY_EVENT;
  key.Event.KeyEvent.bKeyDown = TRUE;
  key.Event.KeyEvent.wRepeatCount = 1;
  key.Event.KeyEvent.wVirtualKeyCode = 'A';
  key.Event.KeyEvent.uChar.UnicodeChar = L'a';
  DWORD written = 0;
  ASSERT_TRUE(::WriteConsoleInputW(input, &key, 1, &written));

  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, buffer);
  {
    std::unique_ptr<PreviewScreen> screen = MakeSystemPreviewScreen();
    EXPECT_TRUE(screen->IsTerminal());
    EXPECT_EQ(ShowPreview(BulletinPreview{"BULL/T.asc", "|14a|17b\r\nc%PA|15d", "BULL/", {}}, *screen), 0);
  }
  ::SetStdHandle(STD_OUTPUT_HANDLE, output);

  // Yellow (14), yellow on blue; after the line end the scheme's white (15).
  const struct {
    SHORT column, row;
    wchar_t ch;
    WORD attributes;
  } cells[] = {
      {0, 0, L'a', 0x0E}, {1, 0, L'b', 0x1E}, {2, 0, L' ', 0x07}, {0, 1, L'c', 0x0F},
      {1, 1, L'd', 0x0F}, {2, 1, L' ', 0x07}, {3, 1, L' ', 0x07},
  };
  for (const auto& want : cells) {
    const ConsoleCell got = CellAt(buffer, want.column, want.row);
    EXPECT_EQ(got.ch, want.ch) << "column " << want.column << ", row " << want.row;
    EXPECT_EQ(got.attributes, want.attributes) << "column " << want.column << ", row " << want.row;
  }
  // The console may have added events of its own (focus, the window's size); the key is gone.
  INPUT_RECORD left[64];
  DWORD count = 0;
  ::PeekConsoleInputW(input, left, 64, &count);
  for (DWORD i = 0; i < count; ++i) {
    EXPECT_FALSE(left[i].EventType == KEY_EVENT && left[i].Event.KeyEvent.uChar.UnicodeChar == L'a')
        << "the pause took no key";
  }
  ::CloseHandle(buffer);
}

}  // namespace
}  // namespace zolt
