#include <string>
#include <vector>

#include "app/run.h"
#include "files/file_system.h"
#include "posix/system_console.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  int status;
  {
    const auto console = zolt::MakeSystemConsole();
    status = zolt::Main(arguments, *console, zolt::SystemFileSystem());
  }  // the console restores the terminal here, whatever the way out
  return status;
}
