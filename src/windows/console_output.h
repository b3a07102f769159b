// The Windows console on standard output: what it was like when the program
// found it, put back at the end, and a ByteSink that writes to it.
#pragma once

#include <windows.h>

#include <string>

#include "terminal/byte_sink.h"

namespace zolt {

// The output modes and colours of a console, as they are on construction;
// destroying it puts them back. Kept for the control handler meanwhile.
class ConsoleOutputState {
 public:
  explicit ConsoleOutputState(HANDLE output);
  ~ConsoleOutputState();
  ConsoleOutputState(const ConsoleOutputState&) = delete;
  ConsoleOutputState& operator=(const ConsoleOutputState&) = delete;

  DWORD mode() const { return mode_; }
  // The colours (text and background attribute) the program started with.
  WORD attributes() const { return attributes_; }

 private:
  HANDLE output_;
  DWORD mode_ = 0;
  WORD attributes_ = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
};

// Takes the console's whole buffer for the 80x25 screen, as the DOS "cls"
// does: blanks it in its colours, moves its window to the top and the cursor
// home. The screen's rows are then the buffer's first 25.
void ClaimConsoleBuffer(HANDLE output, WORD attributes);

// Writes UTF-8 to the console as UTF-16 (WriteConsoleW), so that every code
// page 437 glyph shows whatever the console's code page. The console's
// state on construction is put back when the sink is destroyed.
class ConsoleSink : public ByteSink {
 public:
  explicit ConsoleSink(HANDLE output) : output_(output), state_(output) {}
  ~ConsoleSink() override;

  SinkResult Write(std::string_view bytes) override;
  SinkResult Flush() override;

  const ConsoleOutputState& state() const { return state_; }

 private:
  HANDLE output_;
  ConsoleOutputState state_;
  std::string held_;
  bool lost_ = false;
};

}  // namespace zolt
