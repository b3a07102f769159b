// Fuzz target: the command line, and the configuration and exclusion files
// as read from disk, with any bytes in them. Input: the configuration
// file, then "\n@@\n", the exclusion file, then "\n@@\n", the arguments
// separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "core/run_end.h"
#include "core/run_settings.h"
#include "files/text_file.h"
#include "fuzz_support.h"
#include "memory_console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zolt;
  fuzz::EnterEmptyScratchDirectory();
  const std::vector<std::string_view> parts = fuzz::SplitInput(std::span(data, size), "\n@@\n", 3);

  RunSettings settings;
  std::vector<std::string> arguments;
  for (std::size_t start = 0; start <= parts[2].size() && arguments.size() < 3;) {
    const std::size_t end = std::min(parts[2].find('\0', start), parts[2].size());
    arguments.emplace_back(parts[2].substr(start, end - start));
    start = end + 1;
  }
  if (parts[2].empty()) arguments.clear();
  ApplyArguments(settings, ReadCommandLine(arguments).classic);

  fuzz::JailedFileSystem files;
  fuzz::WriteFile("ZOLT.CFG", parts[0]);
  fuzz::WriteFile("ZOLT.OFF", parts[1]);
  settings.configFileName = "ZOLT.CFG";
  settings.exclusionFileName = "ZOLT.OFF";
  MemoryConsole console;
  try {
    LoadConfiguration(settings, console, files);
    if (settings.bulletinFileName.size() < 4 || !settings.bulletinFileName.ends_with(".asc")) __builtin_trap();
  } catch (const RunEnd&) {
  }
  try {
    LoadExclusions(settings, files);
  } catch (const RunEnd&) {
  }
  for (const std::string& line : SplitTextLines(parts[1])) {
    if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) __builtin_trap();
    (void)IsIncluded(settings, line);
  }
  return 0;
}
