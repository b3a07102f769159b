// TerminalConsole: the console on a terminal that follows the common
// ANSI/VT100 controls (cursor position, erase, foreground colour, scroll
// region), such as xterm and its kin or the Linux console.
//
// The 80x25 screen takes the terminal's top-left corner. The terminal is never
// asked anything: the console keeps a copy of what the terminal shows (worked
// out from the bytes sent) and sends only where the screen model differs from
// it. A window as wide as the screen scrolls with the terminal's scroll
// region; a narrower one is redrawn from the model. Only the foreground
// colour is ever set, so the terminal's background stays as the user has it.
//
// Output is held back and sent before every key wait, at the end, and at
// least every `refresh` while the program works without waiting. Once the
// terminal cannot be written (it hung up), nothing more is sent.
#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "console/console.h"
#include "terminal/byte_sink.h"
#include "terminal/key_input.h"

namespace zolt {

// What the platform keeps so that its signal handlers can hand the terminal
// back when a signal ends or stops the program.
class TerminalHandBack {
 public:
  virtual ~TerminalHandBack() = default;
  // The bytes that hand the screen back as it now stands; replaces earlier ones.
  virtual void Keep(std::string_view restoreBytes) = 0;
  virtual void Forget() = 0;
  // True once after the program continued from a stop: the terminal may show
  // something else by now.
  virtual bool TakeContinued() = 0;
};

struct TerminalOptions {
  // Show code page 437 as UTF-8; otherwise as bytes (Cp437ToPrintableBytes).
  bool utf8 = true;
  // The terminal's height, at least 25: the rows below the screen are where
  // the cursor is left at the end.
  int rows = ScreenModel::kRows;
  std::chrono::milliseconds refresh{40};
  TerminalHandBack* handBack = nullptr;  // not owned; none in tests that need no signals
  // Send the colours; without them (the user asked for no colour) the text
  // keeps the terminal's own.
  bool colours = true;
};

class TerminalConsole : public Console {
 public:
  // Takes the terminal behind `out` (not owned) over and clears it.
  TerminalConsole(std::FILE* out, std::unique_ptr<KeyInput> keys, const TerminalOptions& options);
  // The same for a terminal that `out` writes to; the sink outlives the
  // hand-back bytes written at the end.
  TerminalConsole(std::unique_ptr<ByteSink> out, std::unique_ptr<KeyInput> keys, const TerminalOptions& options);
  // Sends what is pending and hands the terminal back: scroll region and
  // colour reset, cursor shown, at the start of the row below the last one
  // in use.
  ~TerminalConsole() override;

  // Brings the terminal in step with the screen model now.
  void Flush();

 protected:
  void Render(const ConsoleEvent& event) override;
  bool PollKey() override;
  void BlockForKey() override;
  std::uint8_t NextKey() override;

 private:
  // Forgets what the terminal shows and clears it, so that everything is
  // drawn afresh.
  void Invalidate();
  void OnScroll(const Window& window);
  void DrawChanges();
  void DrawCell(int column, int row, const Cell& cell);
  void MoveTo(int column, int row);  // absolute
  void UseColour(Colour colour);
  void UseScrollRegion(int top, int bottom);
  // The bytes that hand the terminal back, for its current contents.
  std::string RestoreSequence() const;
  Cell& Shown(int column, int row);
  const Cell& Shown(int column, int row) const;

  std::unique_ptr<ByteSink> out_;
  std::unique_ptr<KeyInput> keys_;
  int rows_;
  std::chrono::milliseconds refresh_;
  TerminalHandBack* handBack_;
  bool colours_;
  std::array<std::string, 256> glyphs_;  // what each code page 437 byte is sent as

  std::string pending_;  // bytes not yet written to out_
  bool dirty_ = true;    // the model may differ from what the terminal shows
  bool gone_ = false;    // writing failed for good: nothing more is sent
  std::chrono::steady_clock::time_point lastFlush_;

  // The terminal as the bytes sent so far leave it; a position of 0 and a
  // colour of -1 stand for "not known".
  std::array<Cell, ScreenModel::kColumns * ScreenModel::kRows> shown_;
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
  int colour_ = -1;
  int regionTop_ = 0;
  int regionBottom_ = 0;
};

}  // namespace zolt
