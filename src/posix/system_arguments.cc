#include "app/platform.h"

namespace zolt {

// A POSIX program gets its arguments as bytes, and they name files as bytes:
// they are taken as they are.
std::vector<std::string> SystemArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void PrepareStandardStreams() {}

}  // namespace zolt
