// Fuzz target: the decoders of the board's three record layouts, on records
// of any bytes, and what the stages derive from their fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board/records.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zolt;
  const std::span<const std::uint8_t> input(data, size);

  // Any offset and capacity, on any span: never a byte outside it.
  if (size >= 2) {
    const std::size_t offset = data[0] % (size + 2);
    const std::size_t capacity = data[1];
    const std::string_view text = DecodeText(input.subspan(2), offset, capacity);
    if (text.size() > capacity || text.size() > size) __builtin_trap();
  }

  // The input as each kind of record of every layout, padded with zeros to
  // a whole one.
  for (const BoardLayout& layout : kBoardLayouts) {
    std::vector<std::uint8_t> record(input.begin(), input.end());
    record.resize(std::max(record.size(), layout.system.size), 0);
    const SystemRecord system = DecodeSystemRecord(record, layout.system);
    const std::string boardName = StripColourCodes(system.boardName);
    (void)TrimRight(CentreText("|10Downloaded from " + boardName, 84));

    const std::size_t baseSize = layout.fileBase.size;
    for (std::size_t at = 0; at + baseSize <= record.size(); at += baseSize) {
      const FileBaseRecord base = DecodeFileBaseRecord(std::span(record).subspan(at, baseSize), layout.fileBase);
      (void)FileListPath(system.dataPath, base);
      (void)StripColourCodes(base.baseName);
    }
    const FileRecordLayout& file = layout.file;
    for (std::size_t at = 0; at + file.size <= record.size(); at += file.size) {
      const std::span<const std::uint8_t> bytes = std::span(record).subspan(at, file.size);
      const FileRecord decoded = DecodeFileRecord(bytes, file);
      if (decoded.fileName.size() > file.fileName.capacity) __builtin_trap();
      if (decoded.description.size() > file.description.capacity) __builtin_trap();
      if (DecodeDownloads(bytes, file) != decoded.downloads) __builtin_trap();
    }
  }
  return 0;
}
