#include "ranking/key_order.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zolt {

std::vector<std::uint32_t> KeyOrderOf(const std::vector<SeenFile>& seen) {
  // Sorted by the name's bytes as two big-endian words and its length, then
  // by the place in the list: the order of SeenFile keys, at integer
  // comparisons (a base holds thousands of files, a board millions). The
  // name's last four bytes, its length and the place share one word where
  // the place fits in 24 bits.
  // Names are zero-filled after their length.
  auto wordsOf = [&](std::size_t i, std::uint64_t& high, std::uint64_t& low) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(seen[i].name);
    high = std::uint64_t{bytes[0]} << 56 | std::uint64_t{bytes[1]} << 48 | std::uint64_t{bytes[2]} << 40 |
           std::uint64_t{bytes[3]} << 32 | std::uint64_t{bytes[4]} << 24 | std::uint64_t{bytes[5]} << 16 |
           std::uint64_t{bytes[6]} << 8 | bytes[7];
    low = std::uint64_t{bytes[8]} << 24 | std::uint64_t{bytes[9]} << 16 | std::uint64_t{bytes[10]} << 8 | bytes[11];
  };
  std::vector<std::uint32_t> order(seen.size());
  constexpr std::size_t kPlaces = std::size_t{1} << 24;
  if (seen.size() < kPlaces) {
    struct Sortable {
      std::uint64_t high, rest;  // rest: bytes 8 to 11, the length, the place
    };
    std::vector<Sortable> sortable(seen.size());
    bool sorted = true;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      std::uint64_t high = 0;
      std::uint64_t low = 0;
      wordsOf(i, high, low);
      sortable[i] = {high, low << 32 | std::uint64_t{seen[i].length} << 24 | i};
      sorted = sorted && (i == 0 || sortable[i - 1].high < high ||
                          (sortable[i - 1].high == high && sortable[i - 1].rest < sortable[i].rest));
    }
    // A list already in the order of names (as many are) needs no sort;
    // otherwise its files go into buckets by their first byte (in the
    // order of the list), and each bucket is sorted alone: every key is
    // told apart by its place, so no sort need keep any order.
    if (!sorted) {
      // By the names' first 12 bits: few files share a bucket.
      constexpr int kShift = 52;
      constexpr std::size_t kBuckets = std::size_t{1} << (64 - kShift);
      std::vector<std::uint32_t> starts(kBuckets + 1, 0);
      for (const Sortable& item : sortable) ++starts[(item.high >> kShift) + 1];
      for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
      std::vector<Sortable> bucketed(sortable.size());
      std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
      for (const Sortable& item : sortable) bucketed[next[item.high >> kShift]++] = item;
      auto less = [](const Sortable& a, const Sortable& b) { return a.high != b.high ? a.high < b.high : a.rest < b.rest; };
      for (std::size_t b = 0; b < kBuckets; ++b) {
        const auto first = bucketed.begin() + static_cast<std::ptrdiff_t>(starts[b]);
        const auto last = bucketed.begin() + static_cast<std::ptrdiff_t>(starts[b + 1]);
        if (last - first < 2) continue;
        if (last - first > 16) {
          std::sort(first, last, less);
          continue;
        }
        for (auto at = first + 1; at != last; ++at) {
          const Sortable item = *at;
          auto to = at;
          for (; to != first && less(item, *(to - 1)); --to) *to = *(to - 1);
          *to = item;
        }
      }
      sortable.swap(bucketed);
    }
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(sortable[i].rest & 0xFFFFFF);
    return order;
  }
  struct Sortable {
    std::uint64_t high, low;
    std::uint32_t length, place;
  };
  std::vector<Sortable> sortable(seen.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    wordsOf(i, high, low);
    sortable[i] = {high, low, seen[i].length, static_cast<std::uint32_t>(i)};
  }
  std::sort(sortable.begin(), sortable.end(), [](const Sortable& a, const Sortable& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    if (a.length != b.length) return a.length < b.length;
    return a.place < b.place;
  });
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = sortable[i].place;
  return order;
}


}  // namespace zolt
