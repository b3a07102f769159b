#include <iostream>
#include <string>
#include <vector>

#include "app/run.h"
#include "files/file_system.h"
#include "posix/system_console.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return zolt::Program(arguments, std::cout, std::cerr, zolt::SystemFileSystem(),
                       [] { return zolt::MakeSystemConsole(); });
}
