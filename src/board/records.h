// The board's record files: the system record ("RENEGADE.DAT"), the list of
// file bases ("FBASES.DAT") and one file list per base (".DIR"). Each is a
// file of fixed-size records without a header; numbers are little-endian and
// texts are a length byte followed by the characters. Only the fields below
// are used; every other byte belongs to the board.
//
// Each generation of host releases lays the records out its own way. The
// layouts are the table kBoardLayouts, one row of offsets per generation, and
// one set of decoders reads any of them field by field. A text's capacity is
// the most characters it holds; one of 255 takes what its length byte says,
// but never reads past the end of its record. baseFlags bit 2 (value 4) says
// that the base's file list lies in listDir.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/record_limits.h"
#include "core/run_settings.h"
#include "text/short_text.h"

namespace zolt {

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

// Where the fields of "RENEGADE.DAT" lie.
struct SystemRecordLayout {
  std::size_t size;  // the first record; a longer file is accepted
  TextField dataPath;
  TextField bulletinPath;
  TextField boardName;
};

// Where the fields of a "FBASES.DAT" record lie.
struct FileBaseRecordLayout {
  std::size_t size;
  TextField baseName;
  TextField listName;
  TextField listDir;
  std::size_t baseFlags;
};

// Where the fields of a ".DIR" record lie.
struct FileRecordLayout {
  std::size_t size;
  TextField fileName;
  TextField description;
  CountField downloads;
};

// How one generation of host releases lays out the three record files.
struct BoardLayout {
  HostLayout id;
  std::string_view name;  // as "--layout" names it
  // The smallest "RENEGADE.DAT" these releases leave; the file's size picks
  // the layout, since each release pads it to its own record and never
  // shortens it.
  std::uint64_t systemFileFrom;
  SystemRecordLayout system;
  FileBaseRecordLayout fileBase;
  FileRecordLayout file;
};

inline constexpr std::uint8_t kListInOwnDir = 0x04;  // baseFlags bit 2

// Every layout in use, in the order of the releases (and of systemFileFrom).
inline constexpr std::array<BoardLayout, 3> kBoardLayouts = {{
    {.id = HostLayout::k1990s,
     .name = "1990",
     .systemFileFrom = 9471,
     .system = {.size = 9471, .dataPath = {0, 40}, .bulletinPath = {41}, .boardName = {369}},
     .fileBase = {.size = 237, .baseName = {0, 40}, .listName = {41, 12}, .listDir = {54}, .baseFlags = 163},
     .file = {.size = 146,
              .fileName = {0, 12},
              .description = {13, 60},
              .downloads = {76, CountField::Width::kUnsigned16}}},
    // The Y2K-fixed releases (a2, a3 and the Win32 port): longer file records.
    {.id = HostLayout::kY2k,
     .name = "y2k",
     .systemFileFrom = 9473,
     .system = {.size = 9473, .dataPath = {0, 40}, .bulletinPath = {41}, .boardName = {369}},
     .fileBase = {.size = 237, .baseName = {0, 40}, .listName = {41, 12}, .listDir = {54}, .baseFlags = 163},
     .file = {.size = 148,
              .fileName = {0, 12},
              .description = {13, 60},
              .downloads = {76, CountField::Width::kUnsigned16}}},
    // 1.10 to 1.40 (2013 on): everything moved, and 32-bit signed counts.
    {.id = HostLayout::k1x,
     .name = "1.x",
     .systemFileFrom = 11323,
     .system = {.size = 11323, .dataPath = {275, 40}, .bulletinPath = {316, 40}, .boardName = {808, 40}},
     .fileBase = {.size = 221, .baseName = {0, 40}, .listName = {41, 8}, .listDir = {50, 40}, .baseFlags = 220},
     .file =
         {.size = 124, .fileName = {0, 12}, .description = {13, 50}, .downloads = {66, CountField::Width::kSigned32}}},
}};

// The row of kBoardLayouts for `id`.
const BoardLayout& LayoutOf(HostLayout id);
// The layout of a board whose "RENEGADE.DAT" is `size` bytes long: the last
// one whose systemFileFrom is not above it, and the 1990s one for a file too
// short for any (reading it then finds the record cut short).
const BoardLayout& LayoutForSystemFile(std::uint64_t size);
// The layout that "--layout" names ("1990", "y2k", "1.x"; letter case does
// not count); nothing for any other name.
std::optional<HostLayout> LayoutNamed(std::string_view name);

// The fields of the system record that the program uses, whatever the layout.
struct SystemRecord {
  ShortText<kDataPathSize> dataPath;
  ShortText<255> bulletinPath;
  ShortText<255> boardName;
};

// The fields of a file-base record that the program uses.
struct FileBaseRecord {
  ShortText<kBaseNameSize> baseName;
  ShortText<kListNameSize> listName;
  ShortText<255> listDir;
  std::uint8_t baseFlags = 0;
};

// The fields of a file record that the program uses.
struct FileRecord {
  ShortText<kFileNameSize> fileName;
  ShortText<kDescriptionSize> description;
  std::int32_t downloads = 0;  // 16-bit counts are widened; a 32-bit one may be 0 or below
};

// The text at `offset`: its length byte, cut to `capacity` and to the end of
// the record. An offset at or past the end gives the empty text. Inline: the
// scan decodes a name or two of every record of the board.
inline std::string_view DecodeText(std::span<const std::uint8_t> record, std::size_t offset,
                                   std::size_t capacity = 255) {
  if (offset >= record.size()) return {};
  const std::size_t room = record.size() - offset - 1;
  const std::size_t length = std::min({static_cast<std::size_t>(record[offset]), capacity, room});
  return {reinterpret_cast<const char*>(record.data() + offset + 1), length};
}
inline std::string_view DecodeText(std::span<const std::uint8_t> record, TextField field) {
  return DecodeText(record, field.offset, field.capacity);
}
// Little-endian numbers at `offset`. REQUIRES: the bytes lie in the record.
std::uint16_t DecodeU16(std::span<const std::uint8_t> record, std::size_t offset);
std::int32_t DecodeI32(std::span<const std::uint8_t> record, std::size_t offset);

// The decoders of the three records, for the layout given (the 1990s one
// unless told). A scan can read the count alone first, and decode the rest of
// a record only when it is wanted.
// REQUIRES: the span holds a whole record of the layout.
SystemRecord DecodeSystemRecord(std::span<const std::uint8_t> record,
                                const SystemRecordLayout& layout = kBoardLayouts[0].system);
FileBaseRecord DecodeFileBaseRecord(std::span<const std::uint8_t> record,
                                    const FileBaseRecordLayout& layout = kBoardLayouts[0].fileBase);
FileRecord DecodeFileRecord(std::span<const std::uint8_t> record,
                            const FileRecordLayout& layout = kBoardLayouts[0].file);
std::int32_t DecodeDownloads(std::span<const std::uint8_t> record, const FileRecordLayout& layout);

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

// "RENEGADE.DAT" in the current directory.
std::string SystemRecordPath();
// dataDir + "FBASES.DAT".
std::string BaseListPath(std::string_view dataDir);
// (listDir when bit 2 of baseFlags is set, else dataDir) + listName + ".DIR",
// joined as they are.
std::string FileListPath(std::string_view dataDir, const FileBaseRecord& base);

}  // namespace zolt
