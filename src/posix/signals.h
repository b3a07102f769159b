// Signals that interrupt, end or stop the program, and what to put right
// when they do: the terminal's screen and modes, and the temporary files of
// replacements being written.
//
// Ctrl-C (SIGINT) only sets the break flag: the next console operation ends
// the run, and the console is restored on the normal way out. The ending
// signals (SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGALRM, SIGUSR1, SIGUSR2,
// SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGXCPU) remove the temporary files,
// put the terminal back (the screen bytes, then the terminal modes) and end
// the program by the signal's default action, so the parent sees how it
// died. SIGTSTP puts the terminal back before the program stops; SIGCONT
// takes it again when the program is in the foreground and tells the
// console to redraw. SIGPIPE and SIGXFSZ are ignored: a closed pipe and a
// file-size limit are failed writes, not deaths. Every handler runs with
// all of these signals blocked, so none nests in another. A signal that was
// ignored when the program started stays ignored.
#pragma once

#include <termios.h>

#include <csignal>
#include <functional>
#include <string_view>
#include <thread>

namespace zolt {

// Installs the handlers. Call once, before the terminal is changed.
void InstallSignalHandlers();

// A descriptor that turns readable when a signal handler ran (a break, a
// continue): a key wait polls it beside its input, so that a signal that
// comes just before the wait starts still ends it. -1 before the handlers
// are installed. DrainWakeUps empties it.
int WakeUpFd();
void DrainWakeUps();

// Holds off every signal the handlers act on (and SIGTTOU, so that the
// terminal's modes can be set from the background) for its scope.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Starts `work` on a new thread that takes no signal: the handlers run on
// the main thread only, so that SignalsHeld there holds them off for the
// whole program. Throws std::system_error when no thread can be had.
std::thread StartQuietThread(std::function<void()> work);

// The modes of the terminal on `fd`: `original` is put back when a signal
// ends or stops the program, `raw` is what the program reads keys in. Only
// registers them; nothing changes on the terminal.
void SetTerminalModes(int fd, const termios& original, const termios& raw);
// True when modes are registered.
bool TerminalModesSet();
// Puts the raw modes into effect when the program's process group is the
// terminal's foreground one (a background job never touches the terminal's
// modes); true when they are in effect.
bool UseRawModes();
// Forgets the modes, then puts the original ones back if the raw ones were
// in effect; no signal comes in between.
void PutBackTerminalModes();

// Bytes that hand the screen on `fd` back (colours, scroll region, cursor);
// a handler writes them before the modes are put back. At most
// kMaxScreenRestore bytes are kept; a longer string is cut.
inline constexpr std::size_t kMaxScreenRestore = 64;
void SetScreenRestore(int fd, std::string_view bytes);
void ClearScreenRestore();

// True once after the program continued from a stop: the terminal may show
// something else by now and needs a full redraw.
bool TakeContinued() noexcept;

// A file that an ending signal removes before the program dies: the
// temporary file of a replacement being written. Room for
// kMaxRemovedOnEnd paths at once, each shorter than kMaxRemovedPath bytes;
// false when it does not fit. Register it with the signals held, in the
// same scope that created it, so that no signal falls in between.
// Room for a batch of --all's bulletins (16) and the few other files a run
// replaces beside them.
inline constexpr std::size_t kMaxRemovedOnEnd = 20;
inline constexpr std::size_t kMaxRemovedPath = 4096;
bool RemoveOnEnd(std::string_view path);
// The file is no longer the program's to remove (renamed, or removed).
void KeepOnEnd(std::string_view path);

}  // namespace zolt
