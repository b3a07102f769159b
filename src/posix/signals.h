// Signals that interrupt, end or stop the program, and the terminal state to
// put back when they do.
//
// Ctrl-C (SIGINT) only sets the break flag: the next console operation ends
// the run, and the console is restored on the normal way out. SIGTERM,
// SIGHUP, SIGQUIT and SIGABRT put the terminal back (the screen bytes, then
// the terminal modes) and end the program by the signal's default action, so
// the parent sees how it died. SIGTSTP puts the terminal back before the
// program stops; SIGCONT reapplies the raw modes and tells the console to
// redraw. A signal that was ignored when the program started stays ignored.
#pragma once

#include <termios.h>

#include <string_view>

namespace zolt {

// Installs the handlers. Call once, before the terminal is changed.
void InstallSignalHandlers();

// The modes of the terminal on `fd`: `original` is put back when a signal
// ends or stops the program, `raw` reapplied when it continues.
void SetTerminalModes(int fd, const termios& original, const termios& raw);
void ClearTerminalModes();

// Bytes that hand the screen on `fd` back (colours, scroll region, cursor);
// a handler writes them before the modes are put back. At most
// kMaxScreenRestore bytes are kept; a longer string is cut.
inline constexpr std::size_t kMaxScreenRestore = 64;
void SetScreenRestore(int fd, std::string_view bytes);
void ClearScreenRestore();

// True once after the program continued from a stop: the terminal may show
// something else by now and needs a full redraw.
bool TakeContinued() noexcept;

}  // namespace zolt
