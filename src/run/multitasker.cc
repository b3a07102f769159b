/*
 * Waits for a key by blocking in AwaitKey or, given true, by polling KeyAvailable with a thread
 * yield between checks.
 */
#include "run/multitasker.h"

#include <thread>

#include "run/console.h"

namespace zolt {

bool DetectMultitasker() { return false; }

void YieldTimeSlice() { std::this_thread::yield(); }

void WaitForKey(Console& console, bool multitaskerPresent) {
  if (!multitaskerPresent) {
    console.AwaitKey();
    return;
  }
  while (!console.KeyAvailable()) YieldTimeSlice();
}

}  // namespace zolt
