// Fuzz target: the decoders of the board's three record layouts, on records
// of any bytes, and what the stages derive from their fields.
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

  // The input as each kind of record, padded with zeros to a whole one.
  std::vector<std::uint8_t> record(input.begin(), input.end());
  record.resize(system_record::kSize, 0);
  const SystemRecord system = DecodeSystemRecord(record);
  const std::string boardName = StripColourCodes(system.boardName);
  (void)TrimRight(CentreText("|10Downloaded from " + boardName, 84));

  for (std::size_t at = 0; at + file_base_record::kSize <= record.size(); at += file_base_record::kSize) {
    const FileBaseRecord base = DecodeFileBaseRecord(std::span(record).subspan(at, file_base_record::kSize));
    (void)FileListPath(system.dataPath, base);
    (void)StripColourCodes(base.baseName);
  }
  for (std::size_t at = 0; at + file_record::kSize <= record.size(); at += file_record::kSize) {
    const FileRecord file = DecodeFileRecord(std::span(record).subspan(at, file_record::kSize));
    if (file.fileName.size() > file_record::kFileNameCapacity) __builtin_trap();
    if (file.description.size() > file_record::kDescriptionCapacity) __builtin_trap();
  }
  return 0;
}
