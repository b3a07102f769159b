#include "app/platform.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zolt {

// A POSIX program gets its arguments as bytes, and they name files as bytes:
// they are taken as they are.
std::vector<std::string> SystemArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void PrepareStandardStreams() {}

// glibc gives the top of its heap back once 128 KiB of it is free, and a
// list's buffers freed together pass that: each time a system call, and on
// a machine of many processors a flush of every processor's mappings. A run
// of the largest boards peaks at tens of megabytes, so it keeps them.
void PrepareMemory() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

}  // namespace zolt
