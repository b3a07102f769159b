// Cooperation with a multitasker that wants idle programs to give their time
// slices away. No such service exists on today's systems, so detection
// reports it absent and the program then never yields.
#pragma once

namespace zolt {

class Console;

// True when a time-slice service is present.
bool DetectMultitasker();

// Gives the rest of the time slice away. Called only when the multitasker is present.
void YieldTimeSlice();

// The key wait that begins every question: yields while no key is waiting
// when the multitasker is present, otherwise blocks without spinning.
void WaitForKey(Console& console, bool multitaskerPresent);

}  // namespace zolt
