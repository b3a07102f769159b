#include "ranking/ranking_table.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>

#include "core/run_end.h"

namespace zolt {
namespace {

// Byte by byte as unsigned values; a prefix is the smaller.
bool KeyLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// True when the key of (downloads, fileName) is below the entry's. The ten
// zero-filled digits of a key compare as the counts do, so the count decides
// first and the names' bytes after it.
bool RanksBelow(std::uint32_t downloads, std::string_view fileName, const RankEntry& entry) {
  if (downloads != entry.downloads) return downloads < entry.downloads;
  return KeyLess(fileName, entry.fileName);
}

}  // namespace

RankingTable CreateRankingTable(std::uint16_t capacity) {
  RankingTable table;
  table.capacity_ = capacity;
  try {
    // All the room at once, so that no offer has to grow the table.
    table.slots_.reserve(capacity);
  } catch (const std::bad_alloc&) {
    throw FatalError{203, "ranking table"};
  }
  return table;
}

void Offer(RankingTable& table, const FileRecord& record) {
  const auto downloads = static_cast<std::uint32_t>(record.downloads);
  std::vector<RankingTable::Slot>& slots = table.slots_;
  // The first entry whose key is not above the record's; an equal key keeps
  // its place below the newcomer.
  std::size_t position = 0;
  while (position < slots.size() && RanksBelow(downloads, record.fileName, slots[position].entry)) ++position;

  if (slots.size() == table.capacity_) {
    if (position == slots.size()) return;  // below the last of a full table
    slots.pop_back();
  }
  slots.insert(slots.begin() + static_cast<std::ptrdiff_t>(position),
               RankingTable::Slot{RankEntry{record.fileName, record.description, downloads}});
}

}  // namespace zolt
