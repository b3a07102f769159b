// clang-format off
#include <windows.h>
#include <shellapi.h>  // after windows.h, whose types it uses
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "app/platform.h"
#include "windows/wide_text.h"

namespace zolt {

// The narrow argv of a Windows program is in the system's ANSI code page;
// the command line is taken whole as UTF-16 instead and turned into code
// page 437, the program's own, so that a configuration's name is the same
// file name that the program writes and reads.
std::vector<std::string> SystemArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(WideToCp437(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

// Standard streams start in text mode, which would turn every LF into CR LF.
void PrepareStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

// The heap of Windows keeps what is freed for the next allocation itself.
void PrepareMemory() {}

}  // namespace zolt
