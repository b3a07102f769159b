#include "ranking/key_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace zolt {
namespace {

// A name's bytes as two big-endian words: the first eight, and the last
// four. Names are zero-filled after their length.
void WordsOf(const SeenFile& file, std::uint64_t& high, std::uint64_t& low) {
  std::uint64_t first = 0;
  std::uint32_t last = 0;
  std::memcpy(&first, file.name, sizeof first);
  std::memcpy(&last, file.name + 8, sizeof last);
  if constexpr (std::endian::native == std::endian::little) {
    first = __builtin_bswap64(first);
    last = __builtin_bswap32(last);
  }
  high = first;
  low = last;
}

// A key in the order of keys, at integer comparisons: the name's first
// eight bytes, then its last four, its length and the file's place in the
// list in one word (the place in 24 bits), so that keys of one name come
// in the order of the list.
struct Sortable {
  std::uint64_t high, rest;
};
bool operator<(const Sortable& a, const Sortable& b) { return a.high != b.high ? a.high < b.high : a.rest < b.rest; }

// Puts `items` in order: into buckets by the names' first two bytes, in
// the order of the list, then each bucket alone. A bucket is the pair of
// the two bytes' ranks among those the list uses at each (names use few
// of the 256), so that buckets are in the order of keys and each holds few
// files; where the pairs would far outnumber the files, by the first byte
// alone. No two keys are alike (their places differ), so no sort need keep
// any order.
void SortByBuckets(std::vector<Sortable>& items) {
  std::array<std::uint32_t, 256> first{};
  std::array<std::uint32_t, 256> second{};
  // The name's first and second bytes.
  auto firstOf = [](const Sortable& item) { return static_cast<std::size_t>(item.high >> 56); };
  auto secondOf = [](const Sortable& item) { return static_cast<std::size_t>((item.high >> 48) & 0xFF); };
  for (const Sortable& item : items) {
    first[firstOf(item)] = 1;
    second[secondOf(item)] = 1;
  }
  std::uint32_t firsts = 0;
  std::uint32_t seconds = 0;
  for (std::uint32_t& rank : first) rank = rank != 0 ? firsts++ : 0;
  for (std::uint32_t& rank : second) rank = rank != 0 ? seconds++ : 0;
  if (std::size_t{firsts} * seconds > 4 * items.size() + 256) {
    second.fill(0);
    seconds = 1;
  }
  auto bucketOf = [&](const Sortable& item) {
    return std::size_t{first[firstOf(item)]} * seconds + second[secondOf(item)];
  };
  const std::size_t buckets = std::size_t{firsts} * seconds;
  std::vector<std::uint32_t> starts(buckets + 1, 0);
  for (const Sortable& item : items) ++starts[bucketOf(item) + 1];
  for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  std::vector<Sortable> bucketed(items.size());
  std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
  for (const Sortable& item : items) bucketed[next[bucketOf(item)]++] = item;
  for (std::size_t b = 0; b < buckets; ++b) {
    const auto from = bucketed.begin() + static_cast<std::ptrdiff_t>(starts[b]);
    const auto to = bucketed.begin() + static_cast<std::ptrdiff_t>(starts[b + 1]);
    if (to - from > 16) {
      std::sort(from, to);
      continue;
    }
    for (auto at = from + (from == to ? 0 : 1); at < to; ++at) {
      const Sortable item = *at;
      auto place = at;
      for (; place != from && item < *(place - 1); --place) *place = *(place - 1);
      *place = item;
    }
  }
  items.swap(bucketed);
}

// The same for a list too long for its places to fit 24 bits.
std::vector<std::uint32_t> KeyOrderOfLong(const std::vector<SeenFile>& seen) {
  struct Long {
    std::uint64_t high, low;
    std::uint32_t length, place;
  };
  std::vector<Long> items(seen.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    WordsOf(seen[i], high, low);
    items[i] = {high, low, seen[i].length, static_cast<std::uint32_t>(i)};
  }
  std::sort(items.begin(), items.end(), [](const Long& a, const Long& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    if (a.length != b.length) return a.length < b.length;
    return a.place < b.place;
  });
  std::vector<std::uint32_t> order(seen.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = items[i].place;
  return order;
}

}  // namespace

std::vector<std::uint32_t> KeyOrderOf(const std::vector<SeenFile>& seen) {
  constexpr std::size_t kPlaces = std::size_t{1} << 24;
  if (seen.size() >= kPlaces) return KeyOrderOfLong(seen);
  std::vector<Sortable> items(seen.size());
  bool sorted = true;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    WordsOf(seen[i], high, low);
    items[i] = {high, low << 32 | std::uint64_t{seen[i].length} << 24 | i};
    sorted = sorted && (i == 0 || items[i - 1] < items[i]);
  }
  // A list already in the order of names (as many are) needs no sort.
  if (!sorted) SortByBuckets(items);
  std::vector<std::uint32_t> order(seen.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(items[i].rest & 0xFFFFFF);
  return order;
}

}  // namespace zolt
