#include "board/records.h"

#include <algorithm>

namespace zolt {

std::string_view DecodeText(std::span<const std::uint8_t> record, std::size_t offset, std::size_t capacity) {
  if (offset >= record.size()) return {};
  const std::size_t room = record.size() - offset - 1;
  const std::size_t length = std::min({static_cast<std::size_t>(record[offset]), capacity, room});
  return {reinterpret_cast<const char*>(record.data() + offset + 1), length};
}

std::string_view DecodeText(std::span<const std::uint8_t> record, TextField field) {
  return DecodeText(record, field.offset, field.capacity);
}

std::uint16_t DecodeU16(std::span<const std::uint8_t> record, std::size_t offset) {
  return static_cast<std::uint16_t>(record[offset] | (record[offset + 1] << 8));
}

SystemRecord DecodeSystemRecord(std::span<const std::uint8_t> record) {
  namespace f = system_record;
  return SystemRecord{
      DecodeText(record, f::kDataPath, f::kDataPathCapacity),
      DecodeText(record, f::kBulletinPath),
      DecodeText(record, f::kBoardName),
  };
}

FileBaseRecord DecodeFileBaseRecord(std::span<const std::uint8_t> record) {
  namespace f = file_base_record;
  return FileBaseRecord{
      DecodeText(record, f::kBaseName, f::kBaseNameCapacity),
      DecodeText(record, f::kListName, f::kListNameCapacity),
      DecodeText(record, f::kListDir),
      record[f::kBaseFlags],
  };
}

FileRecord DecodeFileRecord(std::span<const std::uint8_t> record) {
  namespace f = file_record;
  return FileRecord{
      DecodeText(record, f::kFileName, f::kFileNameCapacity),
      DecodeText(record, f::kDescription, f::kDescriptionCapacity),
      DecodeU16(record, f::kDownloads),
  };
}

std::string SystemRecordPath() { return "RENEGADE.DAT"; }

std::string BaseListPath(std::string_view dataDir) { return std::string(dataDir) + "FBASES.DAT"; }

std::string FileListPath(std::string_view dataDir, const FileBaseRecord& base) {
  const bool ownDir = (base.baseFlags & file_base_record::kListInOwnDir) != 0;
  return (ownDir ? base.listDir.str() : std::string(dataDir)) + base.listName.str() + ".DIR";
}

}  // namespace zolt
