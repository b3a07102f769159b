// ClassicConsole: the console on a Windows console that takes no
// virtual-terminal sequences. The screen model is drawn cell by cell into the
// console's buffer (its first 25 rows, 80 columns) with the console's own
// functions, so scrolling, clearing and the window all come from the model.
// Only the foreground colour is set; the background stays the console's.
//
// Output is drawn before every key wait, at the end, and at least every
// `refresh` while the program works without waiting.
#pragma once

#include <windows.h>

#include <chrono>
#include <memory>

#include "console/console.h"
#include "terminal/key_input.h"
#include "windows/console_output.h"

namespace zolt {

class ClassicConsole : public Console {
 public:
  // Takes the console buffer `output` (not owned) over and clears it.
  // Without `colours` (the user asked for no colour) every cell keeps the
  // console's own colours.
  ClassicConsole(HANDLE output, std::unique_ptr<KeyInput> keys, std::chrono::milliseconds refresh, bool colours = true);
  // Draws what is pending and hands the console back: its colours, and the
  // cursor at the start of the row below the last one in use.
  ~ClassicConsole() override;

  // Brings the console in step with the screen model now.
  void Flush();

 protected:
  void Render(const ConsoleEvent& event) override;
  bool PollKey() override;
  void BlockForKey() override;
  std::uint8_t NextKey() override;

 private:
  HANDLE output_;
  ConsoleOutputState state_;
  std::unique_ptr<KeyInput> keys_;
  std::chrono::milliseconds refresh_;
  bool colours_;
  bool dirty_ = true;
  std::chrono::steady_clock::time_point lastFlush_;
};

}  // namespace zolt
