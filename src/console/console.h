// Console: the colour text screen and the keyboard, as every stage uses them.
//
// The base class keeps the screen model (so cursor queries never ask the
// terminal) and implements the line and number readers once; a backend
// renders what the model did and supplies raw keystrokes. Every operation
// first checks for a pending break (Ctrl-C) and throws BreakStop when there is
// one, so a break ends the run at the next console operation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen_model.h"
#include "core/run_end.h"

namespace zolt {

// Key codes that the readers act on.
namespace key {
inline constexpr std::uint8_t kExtended = 0;  // followed by a scan code on the next ReadKey
inline constexpr std::uint8_t kCtrlC = 3;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEscape = 27;
}  // namespace key

// The longest line that ReadLine takes.
inline constexpr std::size_t kMaxLineLength = 126;

// What the model just did, for a backend to render. Positions are absolute.
struct ConsoleEvent {
  enum class Kind {
    kText,         // `text` was written starting at (column,row) in `colour`; may have wrapped
    kNewLine,      // a line end was written
    kCursorMoved,  // an explicit cursor move
    kCleared,      // the screen, the window or the rest of a line was blanked
    kColour,       // the colour changed
    kWindow,       // the window changed
    kPulse,        // nothing changed: time to show what is pending
  };
  Kind kind;
  std::string_view text = {};
  // The window-relative cursor before the operation.
  int column = 1;
  int row = 1;
};

class Console {
 public:
  Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  virtual ~Console() = default;

  void SetColour(Colour colour);
  void SetWindow(int left, int top, int right, int bottom);
  void ClearScreen();
  void ClearWindow();
  void ClearToEndOfLine();
  void MoveCursor(int column, int row);  // window-relative, 1-based
  int CursorColumn();
  int CursorRow();
  void Write(std::string_view text);
  void WriteNumber(std::int64_t value);  // decimal, in as many columns as it needs
  void NewLine();

  // True when a keystroke is waiting; does not consume it.
  bool KeyAvailable();
  // Blocks until a keystroke is waiting, without spinning.
  void AwaitKey();
  // One keystroke without echo; a key without a character code gives 0 first
  // and its scan code on the next call. Ctrl-C is a break, not a key.
  std::uint8_t ReadKey();
  // A line of typed text with echo, ended by Enter (which writes a line end).
  // At most 126 characters are taken; Backspace removes the last one, Esc
  // the whole line; other control keys are ignored.
  std::string ReadLine();
  // A count typed on a line: blanks and empty lines are skipped (each empty
  // line moves the reading on to the next row), then the first word is taken
  // and the rest of its line discarded. A word that is not a count (see
  // ParseCount) gives no value.
  std::optional<std::uint16_t> ReadNumber();

  // Ends the run (BreakStop) when a break is pending; from then on a break
  // no longer ends it. Called just before the run's result is put in place,
  // so that a run stopped by a break has changed nothing.
  void ShutOutBreaks();
  // Lets breaks in again once the run's result is complete: a break from
  // then on is pending for what follows the run (the preview).
  void ReopenToBreaks();
  // Ends the run the way `end` says and returns its exit status: takes the
  // break that ended it, if one did (breaks are open again), then writes
  // the message, if any, on a line of its own in light grey or right at the
  // cursor. The status comes back even when the message cannot be written
  // (a second Ctrl-C, a console that fails).
  int EndRun(const RunEnd& end) noexcept;
  // Acts on a pending break and lets the backend show what was written so
  // far; called at least every 100 ms while the program works without
  // writing to the console.
  void Pulse();

  const ScreenModel& screen() const { return screen_; }

 protected:
  ScreenModel& model() { return screen_; }
  // Called after the model applied an operation.
  virtual void Render(const ConsoleEvent& event) = 0;
  // True when a keystroke is waiting, or when the input has ended (so that
  // NextKey can report it). Never blocks.
  virtual bool PollKey() = 0;
  // Waits until PollKey would be true; may return early when a signal
  // arrives, so that the base class can act on a break. Never throws BreakStop:
  // the base class alone turns a break into the end of the run.
  virtual void BlockForKey() = 0;
  // REQUIRES: PollKey() is true. Takes the keystroke, or throws InputEnded.
  virtual std::uint8_t NextKey() = 0;

 private:
  void CheckBreak();
  std::uint8_t TakeKey();
  // Reads and echoes a line; an erased character is blanked on the screen
  // by moving back over it.
  std::string EditLine();

  ScreenModel screen_;
};

}  // namespace zolt
