// The board's record files: the system record ("RENEGADE.DAT"), the list of
// file bases ("FBASES.DAT") and one file list per base (".DIR"). Each is a
// file of fixed-size records without a header; numbers are little-endian and
// texts are a length byte followed by the characters. Only the fields below
// are used; every other byte belongs to the board.
//
// System record, 9471 bytes (only the first record is read):
//   offset   0  dataPath       length byte + up to 40 bytes
//   offset  41  bulletinPath   length byte + text
//   offset 369  boardName      length byte + text, may hold colour codes
// File-base record, 237 bytes:
//   offset   0  baseName       length byte + up to 40 bytes, may hold colour codes
//   offset  41  listName       length byte + up to 12 bytes
//   offset  54  listDir        length byte + text
//   offset 163  baseFlags      1 byte; bit 2 (value 4): the list lies in listDir
// File record, 146 bytes:
//   offset   0  fileName       length byte + up to 12 bytes
//   offset  13  description    length byte + up to 60 bytes
//   offset  76  downloads      16-bit unsigned
// A text without a capacity takes what its length byte says, but never
// reads past the end of its record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "text/short_text.h"

namespace zolt {

namespace system_record {
inline constexpr std::size_t kSize = 9471;
inline constexpr std::size_t kDataPath = 0;
inline constexpr std::size_t kDataPathCapacity = 40;
inline constexpr std::size_t kBulletinPath = 41;
inline constexpr std::size_t kBoardName = 369;
}  // namespace system_record

namespace file_base_record {
inline constexpr std::size_t kSize = 237;
inline constexpr std::size_t kBaseName = 0;
inline constexpr std::size_t kBaseNameCapacity = 40;
inline constexpr std::size_t kListName = 41;
inline constexpr std::size_t kListNameCapacity = 12;
inline constexpr std::size_t kListDir = 54;
inline constexpr std::size_t kBaseFlags = 163;
inline constexpr std::uint8_t kListInOwnDir = 0x04;
}  // namespace file_base_record

namespace file_record {
inline constexpr std::size_t kSize = 146;
inline constexpr std::size_t kFileName = 0;
inline constexpr std::size_t kFileNameCapacity = 12;
inline constexpr std::size_t kDescription = 13;
inline constexpr std::size_t kDescriptionCapacity = 60;
inline constexpr std::size_t kDownloads = 76;
}  // namespace file_record

// Where a text lies in a record: its length byte, and the most characters it
// holds (255: what the length byte says, up to the end of the record).
struct TextField {
  std::size_t offset = 0;
  std::size_t capacity = 255;
};

// Where a download count lies, and how wide it is.
struct CountField {
  enum class Width : std::uint8_t { kUnsigned16, kSigned32 };
  std::size_t offset = 0;
  Width width = Width::kUnsigned16;
};

// Where the fields that ranking reads lie in one layout of file record, as
// values rather than constants, so that one scan serves every layout.
// INVARIANT: every field lies inside the record's `size` bytes.
struct FileRecordLayout {
  std::size_t size;
  TextField fileName;
  TextField description;
  CountField downloads;
};

// The file record described above.
inline constexpr FileRecordLayout kFileRecordLayout = {file_record::kSize,
                                                       {file_record::kFileName, file_record::kFileNameCapacity},
                                                       {file_record::kDescription, file_record::kDescriptionCapacity},
                                                       {file_record::kDownloads, CountField::Width::kUnsigned16}};

// The download count of a count field of width `W` that starts at `field`,
// as a ranking value: a signed count below 1 gives 0, so 0 alone means "not
// offered". Inline and unchecked, for a loop over every record of a list.
// REQUIRES: the field's bytes are readable.
template <CountField::Width W>
inline std::uint32_t DownloadsAt(const std::uint8_t* field) {
  if constexpr (W == CountField::Width::kUnsigned16) {
    return static_cast<std::uint32_t>(field[0] | field[1] << 8);
  } else {
    const std::uint32_t bits = static_cast<std::uint32_t>(field[0]) | static_cast<std::uint32_t>(field[1]) << 8 |
                               static_cast<std::uint32_t>(field[2]) << 16 | static_cast<std::uint32_t>(field[3]) << 24;
    return bits >> 31 != 0 ? 0 : bits;  // the sign bit set: below 0
  }
}

struct SystemRecord {
  ShortText<40> dataPath;
  ShortText<255> bulletinPath;
  ShortText<255> boardName;
};

struct FileBaseRecord {
  ShortText<40> baseName;
  ShortText<12> listName;
  ShortText<255> listDir;
  std::uint8_t baseFlags = 0;
};

struct FileRecord {
  ShortText<12> fileName;
  ShortText<60> description;
  std::uint16_t downloads = 0;
};

// The text at `offset`: its length byte, cut to `capacity` and to the end of
// the record. An offset at or past the end gives the empty text.
std::string_view DecodeText(std::span<const std::uint8_t> record, std::size_t offset, std::size_t capacity = 255);
std::string_view DecodeText(std::span<const std::uint8_t> record, TextField field);
std::uint16_t DecodeU16(std::span<const std::uint8_t> record, std::size_t offset);

// REQUIRES: the span holds a whole record of the type.
SystemRecord DecodeSystemRecord(std::span<const std::uint8_t> record);
FileBaseRecord DecodeFileBaseRecord(std::span<const std::uint8_t> record);
FileRecord DecodeFileRecord(std::span<const std::uint8_t> record);

// "RENEGADE.DAT" in the current directory.
std::string SystemRecordPath();
// dataDir + "FBASES.DAT".
std::string BaseListPath(std::string_view dataDir);
// (listDir when bit 2 of baseFlags is set, else dataDir) + listName + ".DIR",
// joined as they are.
std::string FileListPath(std::string_view dataDir, const FileBaseRecord& base);

}  // namespace zolt
