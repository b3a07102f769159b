// The histories that 2.0.0 to 2.0.2 wrote, read once to become one of this
// version (a whole new file, as ImageWriter writes it). They are no longer
// written, so their layouts live here alone. Little-endian throughout; a
// varint is 7 bits a byte, low first, the top bit set on every byte but the
// last, at most 5 bytes (32 bits).
//
// Every file of them starts with the same header of 32 bytes:
//   "ZOLTHIST" 8 bytes; u32 version; u32 0; u64 body size; u64 Checksum()
//   of the body (the checksum of bytes.h).
//
// Version 2 (1 is the same without the bulletins): the whole history in
// ZOLT.HST. Its body:
//   lists     varint n, then n times: varint length, the list name (0 to 12
//             bytes, names increasing), varint number of its keys
//   keys      for each list in turn, its keys increasing (the name's bytes,
//             then the ordinal): varint length, the file name (0 to 12
//             bytes), varint ordinal
//   snapshots varint n, then n times, days increasing: varint day, varint b
//             and b list indexes increasing (the lists read), varint size
//             and the counts: pairs of varint r, varint c, "the next r keys
//             (of all the lists', in turn) count as in the snapshot before
//             (0 before the first), the key after them counts c"; a last r
//             that reaches the last key ends them without a c
//   bulletins varint n, then n times, configuration names increasing:
//             varint length, the name (1 to 255 bytes), varint day, u64
//             fingerprint, u8 compared (0 or 1), varint rows, then each row:
//             varint length, list name (0 to 12), varint length, file name
//             (0 to 12), varint ordinal, u8 new (0 or 1)
// A list's counts at a snapshot that read it are every key's count there
// (changes made while it was not read included).
//
// Version 3: ZOLT.HST is an index, and each list's history is a block in a
// segment file beside it (ZOLT.H00 to ZOLT.H99): a file of version 2 that
// holds that list alone, whose snapshots are the nights its counts changed.
// The index's body:
//   days      varint n, then n varint days increasing: the nights
//   segments  varint n, then n varint numbers (below 100) increasing
//   lists     varint n, then n times, names increasing: varint length, the
//             name (0 to 12); varint segment (one named above), varint
//             offset and varint size of the block there (size 32 or more,
//             offset + size at most 2 GiB); u64 digest of its records
//             (RecordsDigest; 0: not known); u8 repeats (a name twice in
//             the list; 0 or 1); varint day of the block's last snapshot;
//             varint r and r indexes into the days, increasing: the nights
//             that read the list
//   bulletins varint n, then n times, names increasing: varint length, the
//             name (1 to 255), u64 fingerprint, u8 compared, varint day,
//             varint rows, then each row: u64 KeyDigest(), u8 new
// A list's counts at a night that read it are its block's at the block's
// newest snapshot not after that night.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "files/file_system.h"

namespace zolt::history {

// A history that 2.0.0 to 2.0.2 wrote, made into one of this version.
struct Converted {
  // The whole new file, as ImageWriter writes it.
  std::string image;
  // The segment files it was read from (version 3), to be removed once the
  // new file is in place.
  std::vector<std::string> segments;
  // Lists whose blocks could not be read, one line each ("GEN: its block in
  // ZOLT.H03 is cut short"); those lists start again.
  std::vector<std::string> damage;
};

// The segment files of 2.0.1 and 2.0.2 beside the history `historyFile`:
// ZOLT.H00 (`number` 0) to ZOLT.H99 in its directory.
inline constexpr std::uint32_t kOldSegments = 100;
std::string OldSegmentPath(const std::string& historyFile, std::uint32_t number);

// Reads the older history open as `handle` at `path` (`size` bytes, its
// first 16 bytes already seen to be "ZOLTHIST" and a version 1, 2 or 3), and
// for version 3 its segment files, which lie beside `path` (same directory
// prefix, names ZOLT.H00..ZOLT.H99). Returns the conversion, or why the
// history cannot be read at all (a damaged index or file: the caller keeps
// it aside). A failure to read a file (FileSystem error) is a FatalError
// (see files/file_system.h FailFile). `handle` stays open; the segments
// opened are closed, whatever happens.
//
// Each list gets the states of the nights that read it, a new state only
// where its counts changed; its first state holds every key of the old
// file's, zero counts too. A list that no night read is left out; a block
// that cannot be read drops its list alone (a line in `damage`). It costs
// one pass over the old bytes, and memory of about the old file (the index
// and one block at a time, for version 3) and the new image.
std::variant<Converted, std::string> ConvertOldHistory(FileSystem& files, const std::string& path, FileHandle handle,
                                                       std::uint64_t size);

}  // namespace zolt::history
