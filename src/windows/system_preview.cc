#include "windows/system_preview.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/platform.h"
#include "console/break_signal.h"
#include "core/run_end.h"
#include "windows/console_control.h"
#include "windows/console_key_input.h"
#include "windows/console_output.h"
#include "windows/handle_key_input.h"
#include "windows/wide_text.h"

namespace zolt {
namespace {

constexpr int kColumns = 80;

// The PC colour of each ANSI colour number (ANSI has red where the PC has blue).
constexpr WORD kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode);
}

// A console whose window holds the bulletin's 80 columns.
bool IsWideConsole(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return IsConsole(output) && ::GetConsoleScreenBufferInfo(output, &info) &&
         info.srWindow.Right - info.srWindow.Left + 1 >= kColumns;
}

// The preview on a console: in colour, one page at a time, waiting for a key
// at each pause. Into a pipe, a file or a narrow console the plain text goes
// out; on a console as UTF-16, so every glyph shows whatever the console's
// code page; elsewhere UTF-8 when the code page is, else code page 437 bytes.
class WindowsPreviewScreen : public PreviewScreen {
 public:
  WindowsPreviewScreen() : output_(::GetStdHandle(STD_OUTPUT_HANDLE)) {
    if (IsWideConsole(output_)) {
      pen_ = std::make_unique<ConsolePen>(output_);
      utf8_ = true;
      return;
    }
    if (IsConsole(output_)) {
      sink_ = std::make_unique<ConsoleSink>(output_);
      utf8_ = true;
      return;
    }
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
    UINT codePage = ::GetConsoleOutputCP();
    if (codePage == 0) codePage = ::GetOEMCP();
    utf8_ = codePage == CP_UTF8;
  }
  ~WindowsPreviewScreen() override {
    if (sink_) sink_->Flush();
    std::fflush(stdout);
  }
  WindowsPreviewScreen(const WindowsPreviewScreen&) = delete;
  WindowsPreviewScreen& operator=(const WindowsPreviewScreen&) = delete;

  bool IsTerminal() const override { return pen_ != nullptr; }
  bool Utf8() const override { return utf8_; }
  void Write(std::string_view bytes) override {
    if (pen_) {
      pen_->Write(bytes);
    } else if (sink_) {
      sink_->Write(bytes);
      sink_->Flush();
    } else {
      std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    }
  }

  KeyWait WaitForKey() override {
    if (!keys_) {
      // The input's modes are taken over from the first pause on, and until the screen goes.
      const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
      if (IsConsole(input)) {
        keys_ = std::make_unique<ConsoleKeyInput>(input);
      } else {
        keys_ = std::make_unique<HandleKeyInput>(input);
      }
    }
    for (;;) {
      if (BreakRequested()) return KeyWait::kBreak;
      if (keys_->Poll()) {
        try {
          keys_->Next();
          return KeyWait::kKey;
        } catch (const InputEnded&) {
          return KeyWait::kInputEnded;
        }
      }
      keys_->Wait();
    }
  }

 private:
  HANDLE output_;
  std::unique_ptr<ConsolePen> pen_;
  std::unique_ptr<ConsoleSink> sink_;
  bool utf8_ = false;
  std::unique_ptr<KeyInput> keys_;
};

}  // namespace

ConsolePen::ConsolePen(HANDLE output) : output_(output), state_(output), attributes_(state_.attributes()) {
  // No wrap at the end of a row: the pages end every row themselves, and a
  // row of 80 characters must not leave an empty one behind.
  ::SetConsoleMode(output_, (state_.mode() | ENABLE_PROCESSED_OUTPUT) & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT));
}

void ConsolePen::Write(std::string_view bytes) {
  held_.append(bytes);
  std::size_t at = 0;
  while (at < held_.size()) {
    const std::size_t escape = held_.find('\x1b', at);
    if (escape != at) {
      const std::size_t end = escape == std::string::npos ? held_.size() : escape;
      // A character cut off at the end waits for its rest.
      const std::size_t whole = escape == std::string::npos ? WholeUtf8Prefix(held_.substr(at)) : end - at;
      WriteConsoleUtf8(output_, std::string_view(held_).substr(at, whole));
      at += whole;
      if (at < end) break;
      continue;
    }
    // ESC '[', parameters, one final letter; the rest waits when it is not all there.
    std::size_t final = at + 2;
    while (final < held_.size() && (held_[final] == ';' || (held_[final] >= '0' && held_[final] <= '9'))) ++final;
    if (final >= held_.size()) break;
    if (held_[at + 1] == '[') Sequence(std::string_view(held_).substr(at + 2, final - at - 2), held_[final]);
    at = final + 1;
  }
  held_.erase(0, at);
}

void ConsolePen::Sequence(std::string_view parameters, char final) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(output_, &info);
  std::vector<int> numbers(1, 0);
  for (const char ch : parameters) {
    if (ch == ';') {
      numbers.push_back(0);
    } else {
      numbers.back() = numbers.back() * 10 + (ch - '0');
    }
  }
  DWORD done = 0;
  switch (final) {
    case 'm':
      for (const int n : numbers) {
        if (n == 0) {
          attributes_ = state_.attributes();
        } else if (n >= 30 && n <= 37) {
          attributes_ = static_cast<WORD>((attributes_ & 0xF0) | kPcColour[n - 30]);
        } else if (n >= 90 && n <= 97) {
          attributes_ = static_cast<WORD>((attributes_ & 0xF0) | kPcColour[n - 90] | FOREGROUND_INTENSITY);
        } else if (n >= 40 && n <= 47) {
          attributes_ = static_cast<WORD>((attributes_ & 0x0F) | (kPcColour[n - 40] << 4));
        }  // a console has no blinking
      }
      ::SetConsoleTextAttribute(output_, attributes_);
      break;
    case 'H': ::SetConsoleCursorPosition(output_, COORD{0, info.srWindow.Top}); break;
    case 'J': ClaimConsoleBuffer(output_, attributes_); break;
    case 'G':
      ::SetConsoleCursorPosition(output_,
                                 COORD{static_cast<SHORT>(std::max(numbers[0], 1) - 1), info.dwCursorPosition.Y});
      break;
    case 'K': {
      const auto rest = static_cast<DWORD>(info.dwSize.X - info.dwCursorPosition.X);
      ::FillConsoleOutputCharacterW(output_, L' ', rest, info.dwCursorPosition, &done);
      ::FillConsoleOutputAttribute(output_, attributes_, rest, info.dwCursorPosition, &done);
      break;
    }
    default: break;
  }
}

std::unique_ptr<PreviewScreen> MakeSystemPreviewScreen() { return std::make_unique<WindowsPreviewScreen>(); }

}  // namespace zolt
