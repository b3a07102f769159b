// The digests the history keeps instead of what they stand for: of a list's
// counts (read by the scan anyway, so an unchanged list costs nothing more),
// of its names and counts, of a file's key (a bulletin's row), and of a whole
// file (a bulletin's fingerprint). Every one is the same on every machine:
// doc/history-format.md defines them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/types.h"

namespace zolt {

class FileSystem;

namespace history {

// One step of the digests' mixing.
inline std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) {
  hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
  return hash ^ (hash >> 29);
}

}  // namespace history

// The digest of a list's counts in the order of its records, made a block of
// records at a time. Never 0.
class CountsDigest {
 public:
  // Each of `records` (whole records of `recordSize` bytes) has its count at
  // `offset`, `width` bytes wide (2: unsigned, 4: signed).
  void Add(std::span<const std::uint8_t> records, std::size_t recordSize, std::size_t offset, std::size_t width);
  std::uint64_t Value() const;

 private:
  // Two sums, the second of the first (as Fletcher's), so a count moved to
  // another record changes it too: a few additions a record.
  std::uint64_t sum_ = 0;
  std::uint64_t sumOfSums_ = 0;
  std::uint64_t count_ = 0;
};

// The digest of a list's files, names and counts, in the order of its
// records, made a piece at a time. Never 0.
class RecordsDigest {
 public:
  void Add(std::span<const SeenFile> files);
  std::uint64_t Value() const;

 private:
  // Two chains, the names' first words in one and the rest in the other, so
  // that neither waits on the other's multiplications.
  std::uint64_t names_ = 0x5A4F4C5444494745ULL;
  std::uint64_t rest_ = 0x5245434F52445321ULL;
  std::uint64_t count_ = 0;
};
std::uint64_t DigestOfRecords(std::span<const SeenFile> files);
// The digest of a list of several bases, from their digests in turn (0 when
// either is not known).
std::uint64_t CombineDigests(std::uint64_t first, std::uint64_t then);

// The digest of a file's key: what the history keeps of a bulletin's row.
std::uint64_t KeyDigest(std::string_view listName, std::string_view fileName, std::uint32_t ordinal);
inline std::uint64_t KeyDigest(const FileKey& key) { return KeyDigest(key.listName, key.fileName, key.ordinal); }

// The rows of `rows` that `before` did not hold, one flag per row.
std::vector<bool> NewRows(std::span<const std::uint64_t> rows, std::span<const std::uint64_t> before);

// The checksum of the whole file at `path` (the bulletin's fingerprint), read
// a piece at a time. Failing to read it is a FatalError.
std::uint64_t ChecksumOfFile(FileSystem& files, const std::string& path);

}  // namespace zolt
