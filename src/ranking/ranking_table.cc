#include "ranking/ranking_table.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "core/run_end.h"
#include "text/text.h"

namespace zolt {
namespace {

// Byte by byte as unsigned values; a prefix is the smaller.
bool KeyLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// Ten digits hold any positive 32-bit count, so the number part has one width.
constexpr int kCountDigits = 10;

std::string RankKey(std::int32_t downloads, std::string_view fileName) {
  return ZeroFill(NumberText(downloads, kCountDigits)) + std::string(fileName);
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
  std::string key = RankKey(record.downloads, record.fileName);
  std::vector<RankingTable::Slot>& slots = table.slots_;
  // The first entry whose key is not above the record's; an equal key keeps
  // its place below the newcomer.
  std::size_t position = 0;
  while (position < slots.size() && KeyLess(key, slots[position].key)) ++position;

  if (slots.size() == table.capacity_) {
    if (position == slots.size()) return;  // below the last of a full table
    slots.pop_back();
  }
  slots.insert(slots.begin() + static_cast<std::ptrdiff_t>(position),
               RankingTable::Slot{std::move(key), RankEntry{record.fileName, record.description,
                                                            static_cast<std::uint32_t>(record.downloads)}});
}

}  // namespace zolt
