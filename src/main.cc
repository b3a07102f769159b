#include <string>
#include <vector>

#include "app/platform.h"
#include "app/run.h"
#include "files/file_system.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = zolt::SystemArguments(argc, argv);
  int status;
  {
    const auto console = zolt::MakeSystemConsole();
    status = zolt::Main(arguments, *console, zolt::SystemFileSystem());
  }  // the console restores the terminal here, whatever the way out
  return status;
}
