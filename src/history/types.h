// What the history keeps, as the rest of the program sees it: days, the
// files of a list as a night saw them, a file's key, a configuration's last
// bulletin, and what tells a list's file unchanged without reading it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace zolt {

// Days since 1970-01-01, in the calendar of the machine's own time zone.
using Day = std::int32_t;
// The day as YYYY-MM-DD.
std::string DayText(Day day);
// A count with a comma between each group of three digits ("5,120").
std::string CountText(std::uint64_t count);

// One file of a list as a night saw it: its name as stored (at most 12
// bytes, zero-filled after its length), its ordinal among the files of that
// name in the list (0 for the first), its count.
struct SeenFile {
  char name[12] = {};
  std::uint8_t length = 0;
  std::uint32_t ordinal = 0;
  std::uint32_t downloads = 0;

  std::string_view view() const { return {name, length}; }
};
// The order of keys: the name's bytes, then the ordinal. Compared as the
// name's first eight bytes and its next four, big-endian (names are
// zero-filled after their length, so a name and a longer one that goes on
// with zero bytes are then told apart by their lengths).
inline bool operator<(const SeenFile& a, const SeenFile& b) {
  std::uint64_t highA = 0;
  std::uint64_t highB = 0;
  std::uint32_t lowA = 0;
  std::uint32_t lowB = 0;
  std::memcpy(&highA, a.name, sizeof highA);
  std::memcpy(&highB, b.name, sizeof highB);
  std::memcpy(&lowA, a.name + 8, sizeof lowA);
  std::memcpy(&lowB, b.name + 8, sizeof lowB);
  if constexpr (std::endian::native == std::endian::little) {
    highA = __builtin_bswap64(highA);
    highB = __builtin_bswap64(highB);
    lowA = __builtin_bswap32(lowA);
    lowB = __builtin_bswap32(lowB);
  }
  if (highA != highB) return highA < highB;
  if (lowA != lowB) return lowA < lowB;
  if (a.length != b.length) return a.length < b.length;
  return a.ordinal < b.ordinal;
}
// The same name, at one comparison of the whole field.
inline bool SameName(const SeenFile& a, const SeenFile& b) {
  return a.length == b.length && std::memcmp(a.name, b.name, sizeof a.name) == 0;
}
// The same key (name and ordinal), whatever the counts.
inline bool SameKey(const SeenFile& a, const SeenFile& b) { return a.ordinal == b.ordinal && SameName(a, b); }

// Gives a list's files their ordinals and puts them in key order (stable,
// so the n-th of a name in the list is ordinal n).
void OrderSeenFiles(std::vector<SeenFile>& files);

// A file's downloads at each night of a history, oldest first: none on a
// night that holds no count of it.
using Series = std::vector<std::optional<std::uint32_t>>;

// A file as the history knows it: its base's list name, its name as stored
// and its ordinal among the files of that name in that list.
struct FileKey {
  std::string listName;
  std::string fileName;
  std::uint32_t ordinal = 0;

  friend bool operator==(const FileKey&, const FileKey&) = default;
  friend bool operator<(const FileKey& a, const FileKey& b) {
    return std::tie(a.listName, a.fileName, a.ordinal) < std::tie(b.listName, b.fileName, b.ordinal);
  }
};

// What a configuration's last bulletin listed, for the preview's marks.
struct ListedBulletin {
  Day day = 0;                            // of the run that wrote it
  std::uint64_t fingerprint = 0;          // Checksum() of the bulletin's bytes
  bool compared = false;                  // the list before it was known: `isNew` means something
  std::vector<std::uint64_t> rowDigests;  // KeyDigest() of each row's file, in the bulletin's order
  std::vector<bool> isNew;                // one per row: not in the list before
};

// What tells a list's file as the history last saw it: its size and the time
// of its last change (trusted only once the clock had moved on past it, so
// that a change in the same tick moves it too), and digests of what the
// night read.
struct ListStat {
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  bool trusted = false;
  std::uint64_t countsDigest = 0;   // CountsDigest of the records' counts in their order; 0: not known
  std::uint64_t recordsDigest = 0;  // RecordsDigest of their names and counts; 0: not known
  bool repeats = false;             // a name is twice in the list: ordinals above 0
  friend bool operator==(const ListStat&, const ListStat&) = default;
};

}  // namespace zolt
