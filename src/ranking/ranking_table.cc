#include "ranking/ranking_table.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "core/dos_errors.h"
#include "core/run_end.h"

namespace zolt {
namespace {

constexpr std::size_t kNameBytes = decltype(RankEntry::fileName)::kCapacity;
constexpr std::size_t kDescriptionBytes = decltype(RankEntry::description)::kCapacity;
// The low word of a key, from the top: the name's length (4 bits), the offer
// number, the room (17 bits: a table has at most 2 * 65535 rooms).
constexpr int kLengthShift = 60;
constexpr int kOfferShift = 17;
constexpr std::uint64_t kRoomMask = (std::uint64_t{1} << kOfferShift) - 1;
constexpr std::uint64_t kOfferMask = ((std::uint64_t{1} << kLengthShift) - 1) & ~kRoomMask;
// Room for at least this many offers between two trims, so that a small table
// fed keys that all enter is not trimmed every few offers.
constexpr std::size_t kLeastSlack = 4096;
// The rooms of a table's first block; each block after it has twice the
// rooms of the one before, up to the table's whole room.
constexpr std::size_t kFirstRooms = 16;
// Descriptions land in rooms freed in no useful order, so the room of the key
// this many places further on is fetched ahead, before the cache misses it.
constexpr std::size_t kFetchAhead = 8;

// Rank order of two packed keys: their three words compared as a tuple. An
// object rather than a function, so that the std algorithms inline it.
constexpr auto kAbove = [](const auto& a, const auto& b) {
  if (a.high != b.high) return a.high > b.high;
  if (a.middle != b.middle) return a.middle > b.middle;
  return a.low > b.low;
};

// Asks for the memory at `address` to be brought into the cache.
inline void FetchAhead(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

// The N bytes (4 or 8) at `bytes` as a number, the first byte highest.
template <std::size_t N>
inline std::uint64_t BigEndian(const unsigned char* bytes) {
  using Word = std::conditional_t<N == 8, std::uint64_t, std::uint32_t>;
  Word value;
  std::memcpy(&value, bytes, sizeof value);
  if constexpr (std::endian::native == std::endian::little) {
#if defined(__GNUC__)
    if constexpr (N == 8) {
      value = __builtin_bswap64(value);
    } else {
      value = __builtin_bswap32(value);
    }
#else
    Word swapped = 0;
    for (std::size_t i = 0; i < N; ++i) swapped = static_cast<Word>(swapped << 8 | ((value >> (8 * i)) & 0xFF));
    value = swapped;
#endif
  }
  return value;
}

// The low `count` bytes of `value` (0 to 4 of them) at the top of 32 bits.
inline std::uint64_t TopOf32(std::uint64_t value, std::size_t count) {
  return count == 0 ? 0 : (value & ((std::uint64_t{1} << (8 * count)) - 1)) << (8 * (4 - count));
}

// The name as a 12-byte number, its first byte highest and missing bytes 0:
// bytes 0 to 7 in `front`, 8 to 11 in the low half of `back`. Read with
// loads that may overlap but never go past the name, so that no byte is
// copied through memory (the loads would wait for the copy).
inline void PackName(const unsigned char* name, std::size_t length, std::uint64_t& front, std::uint64_t& back) {
  if (length >= 8) {
    front = BigEndian<8>(name);
    back = TopOf32(BigEndian<8>(name + length - 8), length - 8);
  } else if (length >= 4) {
    front = BigEndian<4>(name) << 32 | TopOf32(BigEndian<4>(name + length - 4), length - 4);
    back = 0;
  } else {
    front = 0;
    for (std::size_t i = 0; i < length; ++i) front |= std::uint64_t{name[i]} << (8 * (7 - i));
    back = 0;
  }
}

// Makes `block` hold `count` elements, the first ones as they were. Only for
// elements that may be moved as bytes.
template <typename T, typename Free>
void Reallocate(std::unique_ptr<T[], Free>& block, std::size_t count) {
  static_assert(std::is_trivially_copyable_v<T>);
  void* const grown = std::realloc(block.get(), count * sizeof(T));
  if (grown == nullptr) throw FatalError{dos::kOutOfMemory, "ranking table"};
  static_cast<void>(block.release());
  block.reset(static_cast<T*>(grown));
}

std::uint32_t RoomOf(std::uint64_t low) { return static_cast<std::uint32_t>(low & kRoomMask); }

}  // namespace

static_assert(2 * std::size_t{std::numeric_limits<std::uint16_t>::max()} <= kRoomMask + 1, "every room has a number");

RankingTable::RankingTable(std::uint16_t capacity)
    : capacity_(capacity), rooms_(capacity == 0 ? 0 : capacity + std::max<std::size_t>(capacity / 2, kLeastSlack)) {
  static_assert(kOfferNumbers - 1 == kOfferMask >> kOfferShift, "offer numbers 1 to kOfferNumbers - 1 fit their bits");
  if (capacity == 0) {
    constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();
    floor_ = Key{kAll, kAll, kAll};
    floorDownloads_ = std::numeric_limits<std::uint32_t>::max();
    return;
  }
}

void RankingTable::Grow() {
  const std::size_t rooms = std::min(rooms_, std::max(kFirstRooms, 2 * allocated_));
  // realloc rather than a copy: a large block is moved by the system's page
  // tables, so the old and the new one never hold memory together.
  Reallocate(keys_, rooms);
  Reallocate(descriptions_, rooms);
  const std::size_t words = (allocated_ + 63) / 64;
  Reallocate(freeRooms_, (rooms + 63) / 64);
  std::fill(freeRooms_.get() + words, freeRooms_.get() + (rooms + 63) / 64, std::uint64_t{0});
  allocated_ = rooms;
}

std::uint16_t RankingTable::count() const {
  return static_cast<std::uint16_t>(std::min<std::size_t>(held_, capacity_));
}

void RankingTable::Consider(std::uint32_t downloads, std::string_view fileName, std::string_view description,
                            FileOrigin origin) {
  if (nextOfferNumber_ == kOfferNumbers) Renumber();
  // Name bytes 0 to 3 fill the low half of `high` under the count and bytes 4
  // to 11 fill `middle`, each word's first byte highest; missing bytes are 0.
  const std::size_t nameLength = std::min(fileName.size(), kNameBytes);
  std::uint64_t front = 0;
  std::uint64_t back = 0;
  PackName(reinterpret_cast<const unsigned char*>(fileName.data()), nameLength, front, back);
  const std::uint64_t high = std::uint64_t{downloads} << 32 | front >> 32;
  const std::uint64_t middle = front << 32 | back;
  const std::uint64_t low = std::uint64_t{nameLength} << kLengthShift | nextOfferNumber_ << kOfferShift;
  // Exact even on the floor's own count: an equal count still competes on
  // name and offer order. The floor's room bits never decide: offer numbers
  // differ.
  if (!kAbove(Key{high, middle, low}, floor_)) return;
  // Grown before the key lands, so that a growth that fails leaves the
  // table as it was, the offer not taken.
  if (held_ == allocated_) [[unlikely]]
    Grow();
  ++nextOfferNumber_;

  // The key lands on the first free place, and its description in the room
  // of the key that last fell out from there (or in a room never used).
  Key& slot = keys_[held_];
  const std::uint32_t room = held_ < written_ ? RoomOf(slot.low) : static_cast<std::uint32_t>(held_);
  if (held_ == written_) ++written_;
  slot.high = high;
  slot.middle = middle;
  slot.low = low | room;
  Description& text = descriptions_[room];
  text.origin = origin;
  const std::size_t descriptionLength = std::min(description.size(), kDescriptionBytes);
  text.length = static_cast<std::uint8_t>(descriptionLength);
  if (descriptionLength > 0) std::memcpy(text.bytes, description.data(), descriptionLength);
  ++held_;
  if (held_ + kFetchAhead < written_) FetchAhead(&descriptions_[RoomOf(keys_[held_ + kFetchAhead].low)]);
  ordered_ = false;
  if (held_ == rooms_) KeepGreatest();
}

void RankingTable::KeepGreatest() const {
  if (held_ <= capacity_) return;
  Key* const keys = keys_.get();
  Key* const nth = keys + (capacity_ - 1);
  std::nth_element(keys, nth, keys + held_, kAbove);
  held_ = capacity_;
  trimmed_ = true;
  floor_ = *nth;
  floorDownloads_ = static_cast<std::uint32_t>(floor_.high >> 32);
  OrderFreeRooms();
}

void RankingTable::OrderFreeRooms() const {
  // The free rooms at keys_[held_, written_), marked in a bitmap and read back
  // in increasing order: the next descriptions are then written one after
  // another through memory rather than all over it.
  std::uint64_t* const marks = freeRooms_.get();
  for (std::size_t p = held_; p < written_; ++p) {
    const std::uint32_t room = RoomOf(keys_[p].low);
    marks[room / 64] |= std::uint64_t{1} << (room % 64);
  }
  std::size_t p = held_;
  for (std::size_t word = 0; p < written_; ++word) {
    for (std::uint64_t bits = marks[word]; bits != 0; bits &= bits - 1) {
      keys_[p].low = (keys_[p].low & ~kRoomMask) | (64 * word + static_cast<std::size_t>(std::countr_zero(bits)));
      ++p;
    }
    marks[word] = 0;
  }
}

void RankingTable::PutInOrder() const {
  if (ordered_) return;
  KeepGreatest();
  std::sort(keys_.get(), keys_.get() + held_, kAbove);
  ordered_ = true;
}

void RankingTable::Renumber() {
  // In rank order, numbers that fall as the keys do keep every tie as it was.
  PutInOrder();
  for (std::size_t i = 0; i < held_; ++i) {
    keys_[i].low = (keys_[i].low & ~kOfferMask) | std::uint64_t{held_ - i} << kOfferShift;
  }
  // A floor set by a trim is the last held key, renumbered with the rest.
  if (trimmed_) floor_ = keys_[held_ - 1];
  nextOfferNumber_ = held_ + 1;
}

RankingTable::RankedFile RankingTable::Ranked(std::size_t position) const {
  PutInOrder();
  const Key& key = keys_[position - 1];
  RankedFile file;
  file.downloads_ = static_cast<std::uint32_t>(key.high >> 32);
  file.nameLength_ = static_cast<std::size_t>(key.low >> kLengthShift);
  for (std::size_t i = 0; i < 4; ++i) file.name_[i] = static_cast<char>(key.high >> (8 * (3 - i)));
  for (std::size_t i = 0; i < 8; ++i) file.name_[4 + i] = static_cast<char>(key.middle >> (8 * (7 - i)));
  // Entries are mostly read in turn; their rooms lie anywhere.
  if (position + kFetchAhead <= held_) FetchAhead(&descriptions_[RoomOf(keys_[position - 1 + kFetchAhead].low)]);
  const Description& text = descriptions_[RoomOf(key.low)];
  file.description_ = std::string_view(text.bytes, text.length);
  file.origin_ = text.origin;
  return file;
}

RankEntry RankingTable::entry(std::size_t position) const {
  const RankedFile file = Ranked(position);
  return RankEntry{file.fileName(), file.description(), file.downloads()};
}

RankingTable CreateRankingTable(std::uint16_t capacity) { return RankingTable(capacity); }

void Offer(RankingTable& table, const FileRecord& record) {
  if (record.downloads <= 0) return;  // never downloaded, or a count the board cannot mean
  table.Offer(static_cast<std::uint32_t>(record.downloads), record.fileName, record.description);
}

}  // namespace zolt
