// The preview's pages on a Windows console, whether or not it takes
// virtual-terminal sequences (the classic console, and Wine's, take none).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "windows/console_output.h"

namespace zolt {

// Draws the bytes of the preview's terminal pages (render::TerminalPages)
// with the console's own functions: UTF-8 text, CR and LF as the console
// takes them, and the few sequences the pages use: SGR colours (reset,
// 30-37 and 90-97, 40-47; the console has no blinking), "ESC [ H" (home),
// "ESC [ 2 J" (the whole buffer cleared, its window to the top, as the DOS
// "cls" does), "ESC [ n G" (column n) and "ESC [ K" (the rest of the row
// cleared). Rows do not wrap at the console's edge. A sequence or a
// character cut off at the end of a write waits for its rest. The console's
// modes and colours are put back when it is destroyed.
class ConsolePen {
 public:
  explicit ConsolePen(HANDLE output);  // not owned

  void Write(std::string_view bytes);

 private:
  void Sequence(std::string_view parameters, char final);

  HANDLE output_;
  ConsoleOutputState state_;
  WORD attributes_;
  std::string held_;
};

}  // namespace zolt
