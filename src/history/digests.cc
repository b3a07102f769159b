#include "history/digests.h"

#include <algorithm>
#include <cstring>

#include "files/file_system.h"
#include "history/bytes.h"

namespace zolt {

using history::Mix;

void CountsDigest::Add(std::span<const std::uint8_t> records, std::size_t recordSize, std::size_t offset,
                       std::size_t width) {
  std::uint64_t sum = sum_;
  std::uint64_t sumOfSums = sumOfSums_;
  const std::uint8_t* const end = records.data() + records.size() / recordSize * recordSize;
  if (width == 2) {
    for (const std::uint8_t* at = records.data() + offset; at < end; at += recordSize) {
      sum += std::uint64_t{at[0]} | std::uint64_t{at[1]} << 8;
      sumOfSums += sum;
    }
  } else {
    for (const std::uint8_t* at = records.data() + offset; at < end; at += recordSize) {
      sum += history::GetU32(at);
      sumOfSums += sum;
    }
  }
  sum_ = sum;
  sumOfSums_ = sumOfSums;
  count_ += records.size() / recordSize;
}

std::uint64_t CountsDigest::Value() const {
  const std::uint64_t hash = Mix(Mix(Mix(0x434F554E54534447ULL, sum_), sumOfSums_), count_);
  return hash == 0 ? 1 : hash;
}

void RecordsDigest::Add(std::span<const SeenFile> files) {
  for (const SeenFile& file : files) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.name);  // zero-filled after its length
    const std::uint64_t head = history::GetU64(bytes);
    const std::uint64_t tail = history::GetU32(bytes + 8);
    names_ = Mix(names_, head);
    rest_ = Mix(rest_, tail << 40 | std::uint64_t{file.length} << 32 | file.downloads);
  }
  count_ += files.size();
}

std::uint64_t RecordsDigest::Value() const {
  const std::uint64_t hash = Mix(Mix(names_, rest_), count_);
  return hash == 0 ? 1 : hash;
}

std::uint64_t DigestOfRecords(std::span<const SeenFile> files) {
  RecordsDigest digest;
  digest.Add(files);
  return digest.Value();
}

std::uint64_t CombineDigests(std::uint64_t first, std::uint64_t then) {
  if (first == 0 || then == 0) return 0;
  const std::uint64_t hash = Mix(Mix(0x434F4D42494E4544ULL, first), then);
  return hash == 0 ? 1 : hash;
}

std::uint64_t KeyDigest(std::string_view listName, std::string_view fileName, std::uint32_t ordinal) {
  // The names' lengths as varints, the names, the ordinal; on the stack for
  // the names of the board's records, as a bulletin of 65,535 rows asks.
  char small[64];
  std::string large;
  char* out = small;
  if (listName.size() + fileName.size() + 24 > sizeof small) {
    large.resize(listName.size() + fileName.size() + 24);
    out = large.data();
  }
  char* const begin = out;
  out = history::PutVarintAt(out, listName.size());
  out = std::copy(listName.begin(), listName.end(), out);
  out = history::PutVarintAt(out, fileName.size());
  out = std::copy(fileName.begin(), fileName.end(), out);
  for (int i = 0; i < 4; ++i) *out++ = static_cast<char>(ordinal >> (8 * i));
  return history::Checksum(history::AsBytes(std::string_view(begin, static_cast<std::size_t>(out - begin))));
}

std::vector<bool> NewRows(std::span<const std::uint64_t> rows, std::span<const std::uint64_t> before) {
  // The digests before in an open table of twice their number or more, each
  // found where its top bits say or in the slots after: digests are spread
  // evenly. 0 marks an empty slot, so the digest 0 is noted apart.
  int bits = 1;
  while ((std::size_t{1} << bits) < 2 * before.size()) ++bits;
  const std::size_t mask = (std::size_t{1} << bits) - 1;
  std::vector<std::uint64_t> table(mask + 1, 0);
  bool zeroBefore = false;
  auto slotOf = [&](std::uint64_t digest) { return static_cast<std::size_t>(digest >> (64 - bits)) & mask; };
  for (const std::uint64_t digest : before) {
    if (digest == 0) {
      zeroBefore = true;
      continue;
    }
    std::size_t slot = slotOf(digest);
    while (table[slot] != 0 && table[slot] != digest) slot = (slot + 1) & mask;
    table[slot] = digest;
  }
  std::vector<bool> isNew;
  isNew.reserve(rows.size());
  for (const std::uint64_t digest : rows) {
    if (digest == 0) {
      isNew.push_back(!zeroBefore);
      continue;
    }
    std::size_t slot = slotOf(digest);
    while (table[slot] != 0 && table[slot] != digest) slot = (slot + 1) & mask;
    isNew.push_back(table[slot] == 0);
  }
  return isNew;
}

std::uint64_t ChecksumOfFile(FileSystem& files, const std::string& path) {
  FileHandle handle = -1;
  if (const int error = files.OpenRead(path, handle); error != 0) FailFile(files, error, FileOperation::kOpen, path);
  auto fail = [&](int error) {
    files.Close(handle);
    FailFile(files, error, FileOperation::kRead, path);
  };
  // Once for the size (the checksum starts from it), once for the bytes; a
  // file that changes between the two is read again, a few times at most.
  std::vector<std::uint8_t> piece(64 * 1024);
  for (int attempt = 1;; ++attempt) {
    FileInfo info;
    if (const int error = files.GetHandleInfo(handle, info); error != 0) fail(error);
    history::ChecksumStream sum(info.size);
    std::uint64_t total = 0;
    for (std::uint64_t at = 0;;) {
      std::size_t got = 0;
      if (const int error = files.ReadAt(handle, at, piece, got); error != 0) fail(error);
      if (got == 0) break;
      sum.Add(std::span(piece).first(got));
      at += got;
      total = at;
    }
    if (total == info.size || attempt == 3) {
      if (const int error = files.Close(handle); error != 0) FailFile(files, error, FileOperation::kClose, path);
      return sum.Finish();
    }
  }
}

}  // namespace zolt
