#include "ranking/ranking_table.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "core/run_end.h"

namespace zolt {
namespace {

constexpr std::size_t kNameBytes = decltype(RankEntry::fileName)::kCapacity;
constexpr std::size_t kDescriptionBytes = decltype(RankEntry::description)::kCapacity;
// The offer number has the 60 bits below the name's length: 2^60 offers would
// take centuries at a nanosecond each.
constexpr int kLengthShift = 60;

// Rank order of two packed keys: their three words compared as a tuple. An
// object rather than a function, so that the std algorithms inline it.
constexpr auto kAbove = [](const auto& a, const auto& b) {
  if (a.high != b.high) return a.high > b.high;
  if (a.middle != b.middle) return a.middle > b.middle;
  return a.low > b.low;
};
constexpr auto kBySlot = [](const auto& a, const auto& b) { return kAbove(a.key, b.key); };

}  // namespace

RankingTable::RankingTable(std::uint16_t capacity) : capacity_(capacity), rooms_(2 * std::size_t{capacity}) {
  try {
    // Left unwritten: a page is only touched when an entry first lands on it.
    slots_ = std::make_unique_for_overwrite<Slot[]>(rooms_);
  } catch (const std::bad_alloc&) {
    throw FatalError{203, "ranking table"};
  }
  if (capacity == 0) {
    constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();
    floor_ = Key{kAll, kAll, kAll};
    floorDownloads_ = std::numeric_limits<std::uint32_t>::max();
  }
}

std::uint16_t RankingTable::count() const {
  return static_cast<std::uint16_t>(std::min<std::size_t>(held_, capacity_));
}

void RankingTable::Consider(std::uint32_t downloads, std::string_view fileName, std::string_view description) {
  // Name bytes 0 to 3 fill the low half of `high` under the count and bytes 4
  // to 11 fill `middle`, each word's first byte highest; missing bytes stay 0.
  const std::size_t nameLength = std::min(fileName.size(), kNameBytes);
  std::uint64_t high = std::uint64_t{downloads} << 32;
  std::uint64_t middle = 0;
  for (std::size_t i = 0; i < nameLength; ++i) {
    const auto byte = static_cast<std::uint64_t>(static_cast<unsigned char>(fileName[i]));
    if (i < 4) {
      high |= byte << (8 * (3 - i));
    } else {
      middle |= byte << (8 * (11 - i));
    }
  }
  const Key key{high, middle, std::uint64_t{nameLength} << kLengthShift | nextOfferNumber_};
  // Exact even on the floor's own count: an equal count still competes on
  // name and offer order.
  if (!kAbove(key, floor_)) return;
  ++nextOfferNumber_;

  Slot& slot = slots_[held_];
  slot.key = key;
  const std::size_t descriptionLength = std::min(description.size(), kDescriptionBytes);
  slot.descriptionLength = static_cast<std::uint8_t>(descriptionLength);
  std::memcpy(slot.description, description.data(), descriptionLength);
  ++held_;
  ordered_ = false;
  if (held_ == rooms_) KeepGreatest();
}

void RankingTable::KeepGreatest() const {
  if (held_ <= capacity_) return;
  Slot* const slots = slots_.get();
  Slot* const nth = slots + (capacity_ - 1);
  std::nth_element(slots, nth, slots + held_, kBySlot);
  held_ = capacity_;
  floor_ = nth->key;
  floorDownloads_ = static_cast<std::uint32_t>(floor_.high >> 32);
}

void RankingTable::PutInOrder() const {
  if (ordered_) return;
  KeepGreatest();
  std::sort(slots_.get(), slots_.get() + held_, kBySlot);
  ordered_ = true;
}

RankEntry RankingTable::entry(std::size_t position) const {
  PutInOrder();
  const Slot& slot = slots_[position - 1];
  const Key& key = slot.key;
  unsigned char name[kNameBytes];
  for (std::size_t i = 0; i < 4; ++i) name[i] = static_cast<unsigned char>(key.high >> (8 * (3 - i)));
  for (std::size_t i = 0; i < 8; ++i) name[4 + i] = static_cast<unsigned char>(key.middle >> (8 * (7 - i)));
  const auto nameLength = static_cast<std::size_t>(key.low >> kLengthShift);
  return RankEntry{std::string_view(reinterpret_cast<const char*>(name), nameLength),
                   std::string_view(slot.description, slot.descriptionLength),
                   static_cast<std::uint32_t>(key.high >> 32)};
}

RankingTable CreateRankingTable(std::uint16_t capacity) { return RankingTable(capacity); }

void Offer(RankingTable& table, const FileRecord& record) {
  if (record.downloads <= 0) return;  // never downloaded, or a count the board cannot mean
  table.Offer(static_cast<std::uint32_t>(record.downloads), record.fileName, record.description);
}

}  // namespace zolt
