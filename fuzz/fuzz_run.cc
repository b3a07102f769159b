// Fuzz target: a whole run over a board built from the input, in a scratch
// directory, with the keys of the set-up from the input too. Input parts,
// separated by "\n@@\n": the system record (padded to its size when the
// first byte of the part is even, else written as it is), the file-base
// list, three file lists (D/A.DIR, D/B.DIR, D/C.DIR), the configuration,
// the exclusions, the keys, and the arguments separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/run.h"
#include "board/records.h"
#include "fuzz_support.h"
#include "memory_console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zolt;
  fuzz::EnterEmptyScratchDirectory();
  const std::vector<std::string_view> parts = fuzz::SplitInput(std::span(data, size), "\n@@\n", 9);

  std::string system(parts[0]);
  if (system.empty() || (static_cast<unsigned char>(system.front()) & 1) == 0)
    system.resize(kBoardLayouts[0].system.size);
  fuzz::WriteFile("RENEGADE.DAT", system);
  fuzz::WriteFile("D/FBASES.DAT", parts[1]);
  fuzz::WriteFile("D/A.DIR", parts[2]);
  fuzz::WriteFile("D/B.DIR", parts[3]);
  fuzz::WriteFile("D/C.DIR", parts[4]);
  if (!parts[5].empty()) fuzz::WriteFile("ZOLT.CFG", parts[5]);
  if (!parts[6].empty()) fuzz::WriteFile("ZOLT.OFF", parts[6]);
  fuzz::WriteFile("B/.keep", "");

  std::vector<std::string> arguments;
  if (!parts[8].empty()) {
    for (std::size_t start = 0; start <= parts[8].size() && arguments.size() < 3;) {
      const std::size_t end = std::min(parts[8].find('\0', start), parts[8].size());
      arguments.emplace_back(parts[8].substr(start, end - start));
      start = end + 1;
    }
  }
  MemoryConsole console{std::string(parts[7])};
  fuzz::JailedFileSystem files;
  const int status = Main(arguments, console, files);
  if (status < 0 || status > 255) __builtin_trap();
  return 0;
}
