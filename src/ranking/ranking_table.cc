#include "ranking/ranking_table.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>

#include "run/run_end.h"
#include "text/text.h"

namespace zolt {
namespace {

// Byte by byte as unsigned values; a prefix is the smaller.
bool KeyLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// Counts never exceed 65535, so the number part is always five digits.
std::string RankKey(std::uint16_t downloads, std::string_view fileName) {
  return ZeroFill(NumberText(downloads, 5)) + std::string(fileName);
}

std::string KeyOf(const RankEntry& entry) { return RankKey(entry.downloads, entry.fileName); }

}  // namespace

RankingTable CreateRankingTable(std::uint16_t capacity) {
  RankingTable table;
  table.capacity_ = capacity;
  try {
    // All the room at once, so that no offer has to grow the table.
    table.entries_.reserve(capacity);
  } catch (const std::bad_alloc&) {
    throw FatalError{203, "ranking table"};
  }
  return table;
}

void Offer(RankingTable& table, const FileRecord& record) {
  const std::string key = RankKey(record.downloads, record.fileName);
  std::vector<RankEntry>& entries = table.entries_;
  // The first entry whose key is not above the record's; an equal key keeps
  // its place below the newcomer.
  std::size_t position = 0;
  while (position < entries.size() && KeyLess(key, KeyOf(entries[position]))) ++position;

  if (entries.size() == table.capacity_) {
    if (position == entries.size()) return;  // below the last of a full table
    entries.pop_back();
  }
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(position),
                 RankEntry{record.fileName, record.description, record.downloads});
}

}  // namespace zolt
