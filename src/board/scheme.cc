/*
 * Takes the board's colours from the first record of a data file, or the start-up scheme when that
 * record cannot be had. ReadBoardScheme opens the file, FirstRecord fills one whole record from
 * the handle, and DecodeSchemeRecord checks it and copies the colours out. A short or malformed
 * record travels as an empty optional until value_or replaces it.
 */
#include "board/scheme.h"

#include <algorithm>
#include <array>

#include "files/file_system.h"
#include "files/path_resolver.h"

namespace zolt {
namespace {

// A scheme record's fields.
constexpr std::size_t kDescriptionAt = 0;  // a length byte, then the characters
constexpr std::size_t kDescriptionCapacity = 30;
constexpr std::size_t kColoursAt = 31;

// The first record of the open file, when the file is a regular one that
// holds it whole.
std::optional<std::array<std::uint8_t, kSchemeRecordSize>> FirstRecord(FileSystem& files, FileHandle handle) {
  FileInfo info;
  if (files.GetHandleInfo(handle, info) != 0 || info.kind != FileKind::kRegular) return std::nullopt;
  std::array<std::uint8_t, kSchemeRecordSize> record{};
  std::size_t have = 0;
  while (have < record.size()) {
    std::size_t got = 0;
    // A read may give fewer bytes than asked, so the next one goes on behind them; none at all
    // before byte 231 means a short file.
    if (files.Read(handle, std::span(record).subspan(have), got) != 0 || got == 0) return std::nullopt;
    have += got;
  }
  return record;
}

}  // namespace

std::string SchemePath(std::string_view dataDir) { return std::string(dataDir) + "SCHEME.DAT"; }

std::optional<render::Scheme> DecodeSchemeRecord(std::span<const std::uint8_t> record) {
  // The size test comes first: it makes the length byte readable and lets the 200 colours from
  // byte 31 end exactly at 231.
  if (record.size() < kSchemeRecordSize || record[kDescriptionAt] > kDescriptionCapacity) return std::nullopt;
  render::Scheme scheme;
  const auto colours = record.subspan(kColoursAt, render::Scheme::kEntries);
  std::copy(colours.begin(), colours.end(), scheme.colours.begin());
  return scheme;
}

render::Scheme ReadBoardScheme(std::string_view dataDir, FileSystem& files) {
  FileHandle handle = -1;
  try {
    if (files.OpenRead(SchemePath(dataDir), handle) != 0) return render::kStartupScheme;
  } catch (const UnmappedDrive&) {
    return render::kStartupScheme;
  }
  const auto record = FirstRecord(files, handle);
  files.Close(handle);
  const std::optional<render::Scheme> scheme = record ? DecodeSchemeRecord(*record) : std::nullopt;
  return scheme.value_or(render::kStartupScheme);
}

}  // namespace zolt
