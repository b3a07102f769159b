/*
 * Sets up the process, then returns what Program gives as the exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/platform.h"
#include "app/run.h"
#include "files/file_system.h"

int main(int argc, char** argv) {
  zolt::PrepareStandardStreams();
  zolt::PrepareMemory();
  const std::vector<std::string> arguments = zolt::SystemArguments(argc, argv);
  // The lambdas make the console and the preview screen only when called.
  return zolt::Program(
      arguments, std::cout, std::cerr, zolt::SystemFileSystem(), [] { return zolt::MakeSystemConsole(); },
      [] { return zolt::MakeSystemPreviewScreen(); });
}
