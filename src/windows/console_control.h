// The console's control events, and what to put back when they end the run.
//
// Ctrl-C and Ctrl-Break only set the break flag (as SIGINT does on POSIX)
// and wake a key wait: the next console operation ends the run, and the
// console is restored on the normal way out. Closing the console window,
// logging off and shutting down end the program from the handler's thread,
// so the handler first puts the console back itself, from what was kept
// here: the screen's hand-back sequence, the colours and the modes.
#pragma once

#include <windows.h>

#include <string_view>

namespace zolt {

// Installs the handler. Call once, before the console is changed.
void InstallControlHandler();

// Signalled at every Ctrl-C and Ctrl-Break (auto-reset): a key wait waits on
// it beside its input.
HANDLE BreakEvent();

// What the handler puts back. Each Keep replaces what was kept before;
// Forget says there is nothing to put back any more.
void KeepInputMode(HANDLE input, DWORD mode);
void ForgetInputMode();
void KeepOutputState(HANDLE output, DWORD mode, WORD attributes);
void ForgetOutputState();
// Virtual-terminal bytes (UTF-8) that hand the screen back, written first.
void KeepScreenRestore(HANDLE output, std::string_view bytes);
void ForgetScreenRestore();

// Writes UTF-8 text to a console, as UTF-16 whatever the console's code
// page. False when the console took not all of it.
bool WriteConsoleUtf8(HANDLE output, std::string_view bytes);

}  // namespace zolt
