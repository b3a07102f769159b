// The popularity ranking: a bounded table that keeps, while the file lists of
// every base stream past, the files with the greatest rank keys in descending
// order.
//
// The rank key of a file is its download count as ten zero-filled digits
// (room for any 32-bit count) followed directly by its file name
// ("0000000042" "ZIPPY.ZIP"), compared byte by byte as unsigned values, a
// text that is a prefix of another being the smaller. So more downloads come
// first, equal counts come in descending name order, and of two identical
// keys the one offered later comes first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/records.h"
#include "text/short_text.h"

namespace zolt {

// A copy of the fields of a file record; it keeps no link to its base.
struct RankEntry {
  ShortText<12> fileName;
  ShortText<60> description;
  std::uint32_t downloads = 0;
};

// INVARIANT: count() <= capacity(), and the keys of entries 1 to count()
// never increase from one entry to the next.
class RankingTable {
 public:
  std::uint16_t capacity() const { return capacity_; }
  std::uint16_t count() const { return static_cast<std::uint16_t>(slots_.size()); }
  // REQUIRES: 1 <= position <= count(). Positions are wider than the count
  // so that a loop up to a full table of 65535 entries can end.
  const RankEntry& entry(std::size_t position) const { return slots_[position - 1].entry; }

 private:
  friend RankingTable CreateRankingTable(std::uint16_t capacity);
  friend void Offer(RankingTable& table, const FileRecord& record);

  // An entry of the table. Its key is never built: the count compares as a
  // number and then the name as bytes, which is the keys' order.
  struct Slot {
    RankEntry entry;
  };

  std::uint16_t capacity_ = 0;
  std::vector<Slot> slots_;
};

// An empty table that will hold at most `capacity` entries (1 to 65535).
// Throws FatalError 203 when the memory for it cannot be had.
RankingTable CreateRankingTable(std::uint16_t capacity);

// Offers a file record to the table: it goes in before the first entry whose
// key is not greater than its own, and when that leaves more than `capacity`
// entries the last one falls out (which may be the record itself).
// REQUIRES: record.downloads >= 0 (the scan offers only counts above 0).
void Offer(RankingTable& table, const FileRecord& record);

}  // namespace zolt
