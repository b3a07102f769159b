/*
 * Turns the raw bytes of a board's records into typed fields, using offsets from a row of
 * kBoardLayouts. A caller first gets a row by id, file size or name, then passes its part for the
 * record at hand to the matching decoder. Nothing here opens a file or keeps state; the path
 * functions only join strings.
 */
#include "board/records.h"

#include <algorithm>

#include "text/text.h"

namespace zolt {

const BoardLayout& LayoutOf(HostLayout id) {
  for (const BoardLayout& layout : kBoardLayouts) {
    if (layout.id == id) return layout;
  }
  return kBoardLayouts[0];
}

// Keeps the last row that fits, so the table must stay in ascending order of systemFileFrom. For
// 11322, 9471 and 9473 fit and 11323 does not, which gives Y2K.
const BoardLayout& LayoutForSystemFile(std::uint64_t size) {
  const BoardLayout* chosen = &kBoardLayouts[0];
  for (const BoardLayout& layout : kBoardLayouts) {
    if (layout.systemFileFrom <= size) chosen = &layout;
  }
  return *chosen;
}

std::optional<HostLayout> LayoutNamed(std::string_view name) {
  // Both sides are raised to upper case because the table's own names contain small letters.
  const std::string wanted = UpperAscii(name);
  for (const BoardLayout& layout : kBoardLayouts) {
    if (UpperAscii(layout.name) == wanted) return layout.id;
  }
  return std::nullopt;
}

std::uint16_t DecodeU16(std::span<const std::uint8_t> record, std::size_t offset) {
  return static_cast<std::uint16_t>(record[offset] | (record[offset + 1] << 8));
}

std::int32_t DecodeI32(std::span<const std::uint8_t> record, std::size_t offset) {
  // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more never shifts
  // into the sign bit of an int. Four bytes of 0xFF give -1.
  const std::uint32_t bits =
      static_cast<std::uint32_t>(record[offset]) | static_cast<std::uint32_t>(record[offset + 1]) << 8 |
      static_cast<std::uint32_t>(record[offset + 2]) << 16 | static_cast<std::uint32_t>(record[offset + 3]) << 24;
  return static_cast<std::int32_t>(bits);  // two's complement, as the board wrote it
}

SystemRecord DecodeSystemRecord(std::span<const std::uint8_t> record, const SystemRecordLayout& layout) {
  // The values are positional and must follow the member order of SystemRecord; swapping the last
  // two would still compile.
  return SystemRecord{
      DecodeText(record, layout.dataPath),
      DecodeText(record, layout.bulletinPath),
      DecodeText(record, layout.boardName),
  };
}

FileBaseRecord DecodeFileBaseRecord(std::span<const std::uint8_t> record, const FileBaseRecordLayout& layout) {
  return FileBaseRecord{
      DecodeText(record, layout.baseName),
      DecodeText(record, layout.listName),
      DecodeText(record, layout.listDir),
      record[layout.baseFlags],
  };
}

std::int32_t DecodeDownloads(std::span<const std::uint8_t> record, const FileRecordLayout& layout) {
  switch (layout.downloads.width) {
    case CountField::Width::kUnsigned16: return DecodeU16(record, layout.downloads.offset);
    case CountField::Width::kSigned32: return DecodeI32(record, layout.downloads.offset);
  }
  // Reached only by a width outside the enum, as both named cases return.
  return 0;
}

FileRecord DecodeFileRecord(std::span<const std::uint8_t> record, const FileRecordLayout& layout) {
  return FileRecord{
      DecodeText(record, layout.fileName),
      DecodeText(record, layout.description),
      DecodeDownloads(record, layout),
  };
}

std::string SystemRecordPath() { return "RENEGADE.DAT"; }

std::string BaseListPath(std::string_view dataDir) { return std::string(dataDir) + "FBASES.DAT"; }

std::string FileListPath(std::string_view dataDir, const FileBaseRecord& base) {
  // Other bits may be set too: 0x05 selects listDir, 0x03 does not.
  const bool ownDir = (base.baseFlags & kListInOwnDir) != 0;
  return (ownDir ? base.listDir.str() : std::string(dataDir)) + base.listName.str() + ".DIR";
}

}  // namespace zolt
