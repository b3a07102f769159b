#include "ranking/history.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <tuple>

#include "console/coloured_text.h"
#include "console/console.h"
#include "core/run_end.h"
#include "files/file_system.h"
#include "files/replacement_file.h"

namespace zolt {
namespace {

constexpr std::string_view kMagic = "ZOLTHIST";
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kVersionWithoutBulletins = 1;
constexpr std::size_t kConfigurationNameCapacity = 255;
constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kNameCapacity = 12;
constexpr int kDailyDays = 14;
constexpr int kWeeklyDays = 91;
constexpr int kLongestHot = 90;
// DOS's "File access denied", for what cannot be a history.
constexpr int kAccessDenied = 5;

void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i));
}
void PutU64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>(value >> (8 * i));
}
// Writes the varint at `out` and returns the end of it.
char* PutVarintAt(char* out, std::uint32_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<char>(value);
  return out;
}
void PutVarint(std::string& out, std::uint32_t value) {
  char bytes[5];
  out.append(bytes, static_cast<std::size_t>(PutVarintAt(bytes, value) - bytes));
}
std::size_t VarintSize(std::uint32_t value) {
  std::size_t size = 1;
  for (; value >= 0x80; value >>= 7) ++size;
  return size;
}

std::uint64_t GetU64(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint64_t value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, bytes.data() + at, sizeof value);
  } else {
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  }
  return value;
}
std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Checksum() over bytes that come in pieces, of a size known at the start.
class ChecksumStream {
 public:
  explicit ChecksumStream(std::uint64_t size) : hash_(0x5A4F4C54ULL ^ (size * kPrime)) {}

  void Add(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    std::size_t at = 0;
    if (filled_ > 0) {
      const std::size_t taken = std::min(bytes.size(), 8 - filled_);
      std::memcpy(tail_ + filled_, bytes.data(), taken);
      filled_ += taken;
      at = taken;
      if (filled_ < 8) return;
      Step(GetU64(std::span<const std::uint8_t>(tail_, 8), 0));
      filled_ = 0;
    }
    for (; at + 8 <= bytes.size(); at += 8) Step(GetU64(bytes, at));
    filled_ = bytes.size() - at;
    std::memcpy(tail_, bytes.data() + at, filled_);
  }
  std::uint64_t Finish() const {
    std::uint64_t tail = 0;
    for (std::size_t i = 0; i < filled_; ++i) tail |= std::uint64_t{tail_[i]} << (8 * i);
    std::uint64_t hash = (hash_ ^ tail) * kPrime;
    return hash ^ (hash >> 31);
  }

 private:
  // Eight bytes a step, each step mixed through a multiplication and a
  // rotation: fast on large histories, and any changed byte changes it.
  static constexpr std::uint64_t kPrime = 0x9E3779B97F4A7C15ULL;
  void Step(std::uint64_t word) {
    hash_ = (hash_ ^ word) * kPrime;
    hash_ ^= hash_ >> 29;
  }
  std::uint64_t hash_;
  std::uint8_t tail_[8] = {};
  std::size_t filled_ = 0;
};

// Reads bytes front to back; any read past their end, or a varint that
// runs over 32 bits, makes it bad for good.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool bad() const { return bad_; }
  std::size_t left() const { return bytes_.size() - at_; }
  std::size_t at() const { return at_; }

  std::uint32_t Varint() {
    // The common case, one byte, first.
    if (at_ < bytes_.size() && bytes_[at_] < 0x80) return bytes_[at_++];
    std::uint64_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      if (at_ == bytes_.size()) return Fail();
      const std::uint8_t byte = bytes_[at_++];
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) {
        if (value > std::numeric_limits<std::uint32_t>::max()) return Fail();
        return static_cast<std::uint32_t>(value);
      }
    }
    return Fail();
  }
  std::span<const std::uint8_t> Bytes(std::size_t count) {
    if (count > left()) {
      Fail();
      return {};
    }
    const auto taken = bytes_.subspan(at_, count);
    at_ += count;
    return taken;
  }

 private:
  std::uint32_t Fail() {
    bad_ = true;
    at_ = bytes_.size();
    return 0;
  }
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool bad_ = false;
};

// Calls change(key, count) for each key whose count `counts` sets, in
// increasing order of keys, over `keyCount` keys. False when the counts do
// not fit the keys (change may have been called for some before).
template <typename Change>
bool WalkCounts(std::span<const std::uint8_t> counts, std::size_t keyCount, Change&& change) {
  Reader in(counts);
  std::size_t at = 0;
  while (at < keyCount) {
    const std::uint32_t run = in.Varint();
    if (in.bad() || run > keyCount - at) return false;
    at += run;
    if (at == keyCount) break;
    const std::uint32_t count = in.Varint();
    if (in.bad()) return false;
    change(at++, count);
  }
  return in.left() == 0;
}

// Writes a snapshot's counts against the one before, change by change.
class CountsWriter {
 public:
  explicit CountsWriter(std::string& out) : out_(out) {}
  // `key` counts `count`, where the snapshot before counts otherwise; keys
  // increasing.
  void Change(std::size_t key, std::uint32_t count) {
    char bytes[10];
    char* end = PutVarintAt(bytes, static_cast<std::uint32_t>(key - next_));
    end = PutVarintAt(end, count);
    out_.append(bytes, static_cast<std::size_t>(end - bytes));
    next_ = key + 1;
  }
  void Finish(std::size_t keyCount) {
    if (keyCount > next_) PutVarint(out_, static_cast<std::uint32_t>(keyCount - next_));
  }

 private:
  std::string& out_;
  std::size_t next_ = 0;
};

// A key in the order of keys, at integer comparisons: the name's bytes as
// two big-endian words (zero-filled), then its length, then the ordinal.
struct KeyOrder {
  std::uint64_t high = 0;
  std::uint64_t low = 0;  // bytes 8 to 11, then the length
  std::uint32_t ordinal = 0;

  KeyOrder() = default;
  KeyOrder(std::span<const std::uint8_t> name, std::uint32_t ordinalOf) : ordinal(ordinalOf) {
    std::uint8_t bytes[16] = {};
    std::memcpy(bytes, name.data(), name.size());
    for (int b = 0; b < 8; ++b) high = high << 8 | bytes[b];
    for (int b = 8; b < 12; ++b) low = low << 8 | bytes[b];
    low = low << 8 | name.size();
  }
  // Below 0, 0 or above 0 as `a` comes before `b`, is the same key, or after.
  friend int Compare(const KeyOrder& a, const KeyOrder& b) {
    const auto left = std::tie(a.high, a.low, a.ordinal);
    const auto right = std::tie(b.high, b.low, b.ordinal);
    return left < right ? -1 : right < left ? 1 : 0;
  }
  friend bool operator<(const KeyOrder& a, const KeyOrder& b) { return Compare(a, b) < 0; }
  friend bool operator==(const KeyOrder& a, const KeyOrder& b) { return Compare(a, b) == 0; }
};

// One key of a store whose keys are as short as they can be: a length byte,
// the name, the ordinal.
struct StoredKey {
  std::span<const std::uint8_t> bytes;  // all of it
  std::span<const std::uint8_t> name;
  std::uint32_t ordinal = 0;
};
// The key at `at` in `keys` (well formed), and `at` moved past it.
StoredKey NextKey(std::span<const std::uint8_t> keys, std::size_t& at) {
  StoredKey key;
  const std::size_t begin = at;
  const std::size_t length = keys[at++];
  key.name = keys.subspan(at, length);
  at += length;
  std::uint32_t shift = 0;
  for (;;) {
    const std::uint8_t byte = keys[at++];
    key.ordinal |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) break;
    shift += 7;
  }
  key.bytes = keys.subspan(begin, at - begin);
  return key;
}
void PutKey(std::string& out, std::span<const std::uint8_t> name, std::uint32_t ordinal) {
  PutVarint(out, static_cast<std::uint32_t>(name.size()));
  out.append(AsText(name));
  PutVarint(out, ordinal);
}

// Which of the snapshot days stay beside a new one of `today`, in their
// order: the last 14 days' all, then the newest of each week up to 91 days,
// and the newest that is 90 days old or more. One of today, or of a day
// after it (the clock went back), gives way.
std::vector<bool> Kept(const std::vector<Day>& days, Day today) {
  std::vector<bool> kept(days.size(), false);
  for (std::size_t i = 0; i < days.size(); ++i) {
    const std::int64_t age = std::int64_t{today} - days[i];
    if (age <= 0 || age > kWeeklyDays) continue;
    if (age <= kDailyDays) {
      kept[i] = true;
      continue;
    }
    const bool newestOfWeek =
        i + 1 == days.size() || days[i + 1] / 7 != days[i] / 7 || std::int64_t{today} - days[i + 1] <= kDailyDays;
    kept[i] = newestOfWeek;
  }
  // The newest at least kLongestHot days old stays too, however old, so a
  // run of the longest period always finds its snapshot.
  for (std::size_t i = days.size(); i-- > 0;) {
    if (std::int64_t{today} - days[i] >= kLongestHot) {
      kept[i] = true;
      break;
    }
  }
  return kept;
}

// The element `index` places into `v`, on every target's iterator width.
template <typename Container>
auto At(Container& v, std::size_t index) {
  return v.begin() + static_cast<std::ptrdiff_t>(index);
}

int CompareKey(const SeenFile& a, std::string_view name, std::uint32_t ordinal) {
  if (const int order = a.view().compare(name); order != 0) return order;
  return a.ordinal < ordinal ? -1 : a.ordinal > ordinal ? 1 : 0;
}

// Writes `bytes` to `file` a little at a time, so that it never holds a
// copy of a large piece.
void WriteInPieces(ReplacementFile& file, std::string_view bytes) {
  constexpr std::size_t kPiece = 256 * 1024;
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) file.Write(bytes.substr(at, kPiece));
}

}  // namespace

bool operator<(const SeenFile& a, const SeenFile& b) { return CompareKey(a, b.view(), b.ordinal) < 0; }

std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
  ChecksumStream sum(bytes.size());
  sum.Add(bytes);
  return sum.Finish();
}

void OrderSeenFiles(std::vector<SeenFile>& files) {
  std::stable_sort(files.begin(), files.end(),
                   [](const SeenFile& a, const SeenFile& b) { return a.view() < b.view(); });
  for (std::size_t i = 0; i < files.size(); ++i) {
    files[i].ordinal = i > 0 && files[i - 1].view() == files[i].view() ? files[i - 1].ordinal + 1 : 0;
  }
}

std::span<const std::uint8_t> History::CountsOfSnapshot(const Snapshot& snapshot) const {
  return AsBytes(std::string_view(store_).substr(snapshot.countsAt, snapshot.countsSize));
}

std::span<const std::uint8_t> History::KeysOfList(std::size_t list) const {
  return AsBytes(std::string_view(store_).substr(listKeysAt_[list], listKeysAt_[list + 1] - listKeysAt_[list]));
}

std::variant<History, std::string> History::Decode(std::span<const std::uint8_t> bytes) {
  return DecodeTaking(std::string(AsText(bytes)));
}

std::variant<History, std::string> History::DecodeTaking(std::string file) {
  const std::span<const std::uint8_t> bytes = AsBytes(file);
  if (bytes.size() < kHeaderSize) return std::string("shorter than its header");
  if (AsText(bytes.first(kMagic.size())) != kMagic) return std::string("not a history of zolt");
  const std::uint32_t version = GetU32(bytes, 8);
  if (version != kVersion && version != kVersionWithoutBulletins) {
    return "of version " + std::to_string(version) + ", not " + std::to_string(kVersion);
  }
  const std::span<const std::uint8_t> body = bytes.subspan(kHeaderSize);
  if (GetU32(bytes, 12) != 0 || GetU64(bytes, 16) != body.size()) return std::string("cut short or run on");
  if (GetU64(bytes, 24) != Checksum(body)) return std::string("its checksum does not match");

  History history;
  Reader in(body);
  const std::string corrupt = "its contents do not hold together";
  const std::uint32_t listCount = in.Varint();
  if (listCount > in.left()) return corrupt;
  std::uint64_t keyCount = 0;
  for (std::uint32_t l = 0; l < listCount && !in.bad(); ++l) {
    const std::uint32_t length = in.Varint();
    if (length > kNameCapacity) return corrupt;
    std::string name(AsText(in.Bytes(length)));
    if (in.bad() || (!history.lists_.empty() && !(history.lists_.back() < name))) return corrupt;
    history.lists_.push_back(std::move(name));
    history.listStart_.push_back(static_cast<std::uint32_t>(keyCount));
    keyCount += in.Varint();
    if (keyCount > in.left()) return corrupt;  // each key takes at least two bytes
  }
  if (in.bad()) return corrupt;
  history.listStart_.push_back(static_cast<std::uint32_t>(keyCount));
  // The keys stay where they are when each is as short as it can be (as
  // every history this program writes has them); otherwise they are written
  // again so.
  const std::size_t keysBegin = kHeaderSize + in.at();
  bool shortest = true;
  for (std::uint32_t l = 0; l < listCount; ++l) {
    history.listKeysAt_.push_back(kHeaderSize + in.at());
    KeyOrder before;
    for (std::uint32_t k = history.listStart_[l]; k < history.listStart_[l + 1]; ++k) {
      const std::size_t keyAt = in.at();
      const std::uint32_t length = in.Varint();
      if (length > kNameCapacity) return corrupt;
      const auto name = in.Bytes(length);
      const std::uint32_t ordinal = in.Varint();
      if (in.bad()) return corrupt;
      shortest = shortest && in.at() - keyAt == 1 + length + VarintSize(ordinal);
      const KeyOrder key(name, ordinal);
      if (k > history.listStart_[l] && !(before < key)) return corrupt;
      before = key;
    }
  }
  history.listKeysAt_.push_back(kHeaderSize + in.at());
  const std::uint32_t snapshotCount = in.Varint();
  if (in.bad() || snapshotCount > in.left()) return corrupt;
  for (std::uint32_t s = 0; s < snapshotCount; ++s) {
    Snapshot snapshot;
    const std::uint32_t day = in.Varint();
    if (day > static_cast<std::uint32_t>(std::numeric_limits<Day>::max())) return corrupt;
    snapshot.day = static_cast<Day>(day);
    if (!history.snapshots_.empty() && snapshot.day <= history.snapshots_.back().day) return corrupt;
    const std::uint32_t bases = in.Varint();
    if (bases > listCount) return corrupt;
    for (std::uint32_t b = 0; b < bases; ++b) {
      const std::uint32_t index = in.Varint();
      if (in.bad() || index >= listCount || (!snapshot.lists.empty() && index <= snapshot.lists.back())) {
        return corrupt;
      }
      snapshot.lists.push_back(index);
    }
    const std::uint32_t size = in.Varint();
    snapshot.countsAt = kHeaderSize + in.at();
    snapshot.countsSize = size;
    const auto counts = in.Bytes(size);
    if (in.bad() || !WalkCounts(counts, static_cast<std::size_t>(keyCount), [](std::size_t, std::uint32_t) {})) {
      return corrupt;
    }
    history.snapshots_.push_back(std::move(snapshot));
  }
  const std::uint32_t bulletinCount = version == kVersionWithoutBulletins ? 0 : in.Varint();
  if (in.bad() || bulletinCount > in.left()) return corrupt;
  // A name of up to `capacity` bytes, at least `least`.
  auto text = [&](std::size_t least, std::size_t capacity, std::string& out) {
    const std::uint32_t length = in.Varint();
    if (length < least || length > capacity) return false;
    out = AsText(in.Bytes(length));
    return !in.bad();
  };
  auto flag = [&](bool& out) {
    const auto byte = in.Bytes(1);
    if (in.bad() || byte[0] > 1) return false;
    out = byte[0] == 1;
    return true;
  };
  for (std::uint32_t b = 0; b < bulletinCount; ++b) {
    std::string name;
    ListedBulletin bulletin;
    if (!text(1, kConfigurationNameCapacity, name)) return corrupt;
    if (!history.bulletins_.empty() && !(history.bulletins_.rbegin()->first < name)) return corrupt;
    const std::uint32_t day = in.Varint();
    if (day > static_cast<std::uint32_t>(std::numeric_limits<Day>::max())) return corrupt;
    bulletin.day = static_cast<Day>(day);
    const auto fingerprint = in.Bytes(8);
    if (in.bad() || !flag(bulletin.compared)) return corrupt;
    bulletin.fingerprint = GetU64(fingerprint, 0);
    const std::uint32_t rows = in.Varint();
    if (in.bad() || rows > in.left()) return corrupt;  // each row takes at least five bytes
    for (std::uint32_t r = 0; r < rows; ++r) {
      FileKey key;
      bool isNew = false;
      if (!text(0, kNameCapacity, key.listName) || !text(0, kNameCapacity, key.fileName)) return corrupt;
      key.ordinal = in.Varint();
      if (in.bad() || !flag(isNew)) return corrupt;
      bulletin.rows.push_back(std::move(key));
      bulletin.isNew.push_back(isNew);
    }
    history.bulletins_.emplace(std::move(name), std::move(bulletin));
  }
  if (in.left() != 0) return corrupt;
  if (shortest) {
    history.store_ = std::move(file);
    return history;
  }
  // Written again: the keys, then each snapshot's counts.
  std::string store;
  const std::span<const std::uint8_t> keys = bytes.subspan(keysBegin, history.listKeysAt_.back() - keysBegin);
  Reader keyReader(keys);
  for (std::size_t l = 0; l < history.lists_.size(); ++l) {
    history.listKeysAt_[l] = store.size();
    for (std::uint32_t k = history.listStart_[l]; k < history.listStart_[l + 1]; ++k) {
      const auto name = keyReader.Bytes(keyReader.Varint());
      PutKey(store, name, keyReader.Varint());
    }
  }
  history.listKeysAt_.back() = store.size();
  for (Snapshot& snapshot : history.snapshots_) {
    const std::size_t at = store.size();
    store.append(file, snapshot.countsAt, snapshot.countsSize);
    snapshot.countsAt = at;
  }
  history.store_ = std::move(store);
  return history;
}

void History::EncodeTo(const std::function<void(std::string_view)>& write) const {
  // The body in pieces: the lists, the keys as they are stored, each
  // snapshot's head and counts, and the bulletins. Once to learn its size and checksum for
  // the header, once to write it.
  std::string lists;
  PutVarint(lists, static_cast<std::uint32_t>(lists_.size()));
  for (std::size_t l = 0; l < lists_.size(); ++l) {
    PutVarint(lists, static_cast<std::uint32_t>(lists_[l].size()));
    lists += lists_[l];
    PutVarint(lists, listStart_[l + 1] - listStart_[l]);
  }
  const std::string_view keys =
      lists_.empty() ? std::string_view()
                     : std::string_view(store_).substr(listKeysAt_.front(), listKeysAt_.back() - listKeysAt_.front());
  std::string bulletins;
  PutVarint(bulletins, static_cast<std::uint32_t>(bulletins_.size()));
  auto text = [&bulletins](std::string_view value) {
    PutVarint(bulletins, static_cast<std::uint32_t>(value.size()));
    bulletins += value;
  };
  for (const auto& [name, bulletin] : bulletins_) {
    text(name);
    PutVarint(bulletins, static_cast<std::uint32_t>(bulletin.day));
    PutU64(bulletins, bulletin.fingerprint);
    bulletins += static_cast<char>(bulletin.compared ? 1 : 0);
    PutVarint(bulletins, static_cast<std::uint32_t>(bulletin.rows.size()));
    for (std::size_t r = 0; r < bulletin.rows.size(); ++r) {
      text(bulletin.rows[r].listName);
      text(bulletin.rows[r].fileName);
      PutVarint(bulletins, bulletin.rows[r].ordinal);
      bulletins += static_cast<char>(bulletin.isNew[r] ? 1 : 0);
    }
  }
  auto eachPiece = [&](const std::function<void(std::string_view)>& piece) {
    piece(lists);
    piece(keys);
    std::string head;
    PutVarint(head, static_cast<std::uint32_t>(snapshots_.size()));
    for (const Snapshot& snapshot : snapshots_) {
      PutVarint(head, static_cast<std::uint32_t>(snapshot.day));
      PutVarint(head, static_cast<std::uint32_t>(snapshot.lists.size()));
      for (const std::uint32_t index : snapshot.lists) PutVarint(head, index);
      PutVarint(head, static_cast<std::uint32_t>(snapshot.countsSize));
      piece(head);
      head.clear();
      piece(AsText(CountsOfSnapshot(snapshot)));
    }
    piece(head);
    piece(bulletins);
  };
  std::uint64_t size = 0;
  eachPiece([&](std::string_view piece) { size += piece.size(); });
  ChecksumStream sum(size);
  eachPiece([&](std::string_view piece) { sum.Add(AsBytes(piece)); });
  std::string header(kMagic);
  PutU32(header, kVersion);
  PutU32(header, 0);
  PutU64(header, size);
  PutU64(header, sum.Finish());
  write(header);
  eachPiece([&](std::string_view piece) {
    if (!piece.empty()) write(piece);
  });
}

std::string History::Encode() const {
  std::string file;
  EncodeTo([&](std::string_view piece) { file += piece; });
  return file;
}

std::vector<Day> History::Days() const {
  std::vector<Day> days;
  for (const Snapshot& snapshot : snapshots_) days.push_back(snapshot.day);
  return days;
}

const ListCounts* History::Since::Find(std::string_view listName) const {
  const auto found = std::lower_bound(lists.begin(), lists.end(), listName);
  if (found == lists.end() || *found != listName) return nullptr;
  return &counts[static_cast<std::size_t>(found - lists.begin())];
}

History::Since History::CountsSince(Day today, int days) const {
  const std::int64_t cutoff = std::int64_t{today} - days;
  const std::size_t keyCount = listStart_.empty() ? 0 : listStart_.back();
  std::vector<std::uint32_t> values(keyCount, 0);
  std::vector<int> newest(lists_.size(), -1);  // the snapshot each list's counts come from
  std::vector<std::uint32_t> reference(keyCount, 0);
  for (std::size_t s = 0; s < snapshots_.size() && snapshots_[s].day <= cutoff; ++s) {
    WalkCounts(CountsOfSnapshot(snapshots_[s]), keyCount,
               [&](std::size_t k, std::uint32_t count) { values[k] = count; });
    for (const std::uint32_t l : snapshots_[s].lists) {
      newest[l] = static_cast<int>(s);
      std::copy(At(values, listStart_[l]), At(values, listStart_[l + 1]), At(reference, listStart_[l]));
    }
  }
  // The counts and keys of the lists that have such a snapshot, the keys
  // parsed out of the store once the whole counts are gone.
  Since since;
  std::size_t held = 0;
  for (std::size_t l = 0; l < lists_.size(); ++l) held += newest[l] < 0 ? 0 : listStart_[l + 1] - listStart_[l];
  since.values.reserve(held);
  for (std::size_t l = 0; l < lists_.size(); ++l) {
    if (newest[l] >= 0) {
      since.values.insert(since.values.end(), At(reference, listStart_[l]), At(reference, listStart_[l + 1]));
    }
  }
  std::vector<std::uint32_t>().swap(values);
  std::vector<std::uint32_t>().swap(reference);
  since.keys.reserve(held);
  for (std::size_t l = 0; l < lists_.size(); ++l) {
    if (newest[l] < 0) continue;
    const std::span<const std::uint8_t> keys = KeysOfList(l);
    for (std::size_t at = 0; at < keys.size();) {
      const StoredKey key = NextKey(keys, at);
      SeenFile& file = since.keys.emplace_back();
      std::memcpy(file.name, key.name.data(), key.name.size());
      file.length = static_cast<std::uint8_t>(key.name.size());
      file.ordinal = key.ordinal;
    }
  }
  std::size_t begin = 0;
  for (std::size_t l = 0; l < lists_.size(); ++l) {
    if (newest[l] < 0) continue;
    since.lists.push_back(lists_[l]);
    const std::size_t count = listStart_[l + 1] - listStart_[l];
    since.counts.push_back({std::span(since.keys).subspan(begin, count), std::span(since.values).subspan(begin, count),
                            snapshots_[static_cast<std::size_t>(newest[l])].day});
    begin += count;
  }
  return since;
}

std::vector<std::uint32_t> History::CountsOf(std::string_view listName, std::string_view fileName,
                                             std::uint32_t ordinal) const {
  const auto list = std::lower_bound(lists_.begin(), lists_.end(), listName);
  if (list == lists_.end() || *list != listName) return {};
  const std::size_t l = static_cast<std::size_t>(list - lists_.begin());
  const std::span<const std::uint8_t> keys = KeysOfList(l);
  std::size_t k = listStart_[l];
  bool found = false;
  for (std::size_t at = 0; at < keys.size(); ++k) {
    const StoredKey key = NextKey(keys, at);
    if (AsText(key.name) == fileName && key.ordinal == ordinal) {
      found = true;
      break;
    }
  }
  if (!found) return {};
  const std::size_t keyCount = listStart_.back();
  std::uint32_t value = 0;
  std::vector<std::uint32_t> counts;
  for (const Snapshot& snapshot : snapshots_) {
    WalkCounts(CountsOfSnapshot(snapshot), keyCount, [&](std::size_t changed, std::uint32_t count) {
      if (changed == k) value = count;
    });
    const bool read = std::binary_search(snapshot.lists.begin(), snapshot.lists.end(), static_cast<std::uint32_t>(l));
    counts.push_back(read ? value : 0);
  }
  return counts;
}

std::vector<std::vector<std::uint32_t>> History::CountsOfEach(std::span<const FileKey> keys) const {
  // Each key's index among all keys, found list by list: the wanted keys of
  // a list sorted, then walked beside the list's stored keys once.
  struct Wanted {
    KeyOrder order;
    std::size_t list = 0;
    std::size_t slot = 0;  // in `keys`
    std::size_t index = 0;
  };
  std::vector<Wanted> wanted;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].fileName.size() > kNameCapacity) continue;
    const auto list = std::lower_bound(lists_.begin(), lists_.end(), keys[i].listName);
    if (list == lists_.end() || *list != keys[i].listName) continue;
    wanted.push_back(
        {KeyOrder(AsBytes(keys[i].fileName), keys[i].ordinal), static_cast<std::size_t>(list - lists_.begin()), i, 0});
  }
  std::sort(wanted.begin(), wanted.end(),
            [](const Wanted& a, const Wanted& b) { return a.list != b.list ? a.list < b.list : a.order < b.order; });
  std::vector<Wanted> found;
  found.reserve(wanted.size());
  for (std::size_t w = 0; w < wanted.size();) {
    const std::size_t l = wanted[w].list;
    const std::span<const std::uint8_t> stored = KeysOfList(l);
    std::size_t at = 0;
    std::size_t k = listStart_[l];
    bool have = false;
    KeyOrder order;
    auto next = [&] {
      have = at < stored.size();
      if (!have) return;
      const StoredKey key = NextKey(stored, at);
      order = KeyOrder(key.name, key.ordinal);
      ++k;
    };
    next();
    for (; w < wanted.size() && wanted[w].list == l; ++w) {
      while (have && order < wanted[w].order) next();
      if (!have || order != wanted[w].order) continue;
      found.push_back(wanted[w]);
      found.back().index = k - 1;
    }
  }
  std::sort(found.begin(), found.end(), [](const Wanted& a, const Wanted& b) { return a.index < b.index; });

  // Then one walk over each snapshot's changes, which come in the order of
  // the keys, as the found keys now are.
  std::vector<std::vector<std::uint32_t>> counts(keys.size());
  if (found.empty()) return counts;
  const std::size_t keyCount = listStart_.back();
  std::vector<std::uint32_t> values(found.size(), 0);
  for (const Snapshot& snapshot : snapshots_) {
    std::size_t f = 0;
    WalkCounts(CountsOfSnapshot(snapshot), keyCount, [&](std::size_t k, std::uint32_t count) {
      while (f < found.size() && found[f].index < k) ++f;
      for (; f < found.size() && found[f].index == k; ++f) values[f] = count;
    });
    for (std::size_t i = 0; i < found.size(); ++i) {
      const bool read =
          std::binary_search(snapshot.lists.begin(), snapshot.lists.end(), static_cast<std::uint32_t>(found[i].list));
      counts[found[i].slot].push_back(read ? values[i] : 0);
    }
  }
  return counts;
}

const ListedBulletin* History::BulletinOf(std::string_view name) const {
  const auto found = bulletins_.find(name);
  return found == bulletins_.end() ? nullptr : &found->second;
}

void History::RecordBulletin(std::string_view name, ListedBulletin bulletin) {
  bulletin.isNew.resize(bulletin.rows.size(), false);
  bulletins_.insert_or_assign(std::string(name), std::move(bulletin));
}

std::vector<bool> NewRows(const std::vector<FileKey>& rows, const std::vector<FileKey>& before) {
  std::vector<const FileKey*> listed;
  listed.reserve(before.size());
  for (const FileKey& key : before) listed.push_back(&key);
  std::sort(listed.begin(), listed.end(), [](const FileKey* a, const FileKey* b) { return *a < *b; });
  std::vector<bool> isNew;
  isNew.reserve(rows.size());
  for (const FileKey& row : rows) {
    isNew.push_back(!std::binary_search(listed.begin(), listed.end(), &row,
                                        [](const FileKey* a, const FileKey* b) { return *a < *b; }));
  }
  return isNew;
}

void History::Add(Day today, const std::vector<std::pair<std::string, std::vector<SeenFile>>>& lists) {
  SnapshotBuilder tonight(*this);
  for (const auto& [name, files] : lists) tonight.Split(name, files);
  Merge(today, tonight);
}

void History::Add(Day today, SnapshotBuilder& tonight) { Merge(today, tonight); }

void History::Merge(Day today, SnapshotBuilder& tonight) {
  const std::vector<bool> kept = Kept(Days(), today);
  std::erase_if(bulletins_, [today](const auto& entry) {
    const std::int64_t age = std::int64_t{today} - entry.second.day;
    return age < 0 || age > kWeeklyDays;
  });
  const std::size_t keyCount = listStart_.empty() ? 0 : listStart_.back();
  constexpr std::uint32_t kGone = std::numeric_limits<std::uint32_t>::max();
  // Only the snapshots up to the newest that stays matter.
  std::size_t through = 0;  // one past it
  for (std::size_t s = 0; s < kept.size(); ++s) through = kept[s] ? s + 1 : through;

  // The keys that stay: those counted above 0 in a kept snapshot (found
  // from the changes alone: a key counts above 0 at a kept snapshot when
  // the last change to it up to there set it so); and `values`, the counts
  // of the newest kept snapshot, which tonight's are written against.
  std::vector<std::uint32_t> values(keyCount, 0);
  std::vector<bool> used(keyCount, false);
  {
    std::vector<std::uint32_t> touched;  // by snapshots that go, since the last that stays
    for (std::size_t s = 0; s < through; ++s) {
      const bool keep = kept[s];
      WalkCounts(CountsOfSnapshot(snapshots_[s]), keyCount, [&](std::size_t k, std::uint32_t count) {
        values[k] = count;
        if (keep) {
          if (count != 0) used[k] = true;
        } else {
          touched.push_back(static_cast<std::uint32_t>(k));
        }
      });
      if (!keep) continue;
      for (const std::uint32_t k : touched) {
        if (values[k] != 0) used[k] = true;
      }
      touched.clear();
    }
  }

  // Merged list by list: the old keys that stay, tonight's counted files;
  // tonight's counts written as they come. The files of tonight's that
  // this history holds are counted in heldCounts_ (when the builder was
  // made for it), the others are in their list's Files.
  const bool heldHere = tonight.history_ == this;
  auto heldOf = [&](std::size_t k) { return heldHere ? tonight.heldCounts_[k] : 0; };
  // Room for every key and every count that could change: what is more
  // is only asked of the system, never touched.
  std::size_t room = store_.size() + 12 * keyCount;
  for (const auto& [name, files] : tonight.lists_) room += files.keys.size() + 6 * files.counts.size();
  std::string store;
  store.reserve(room);
  std::string tonightCounts;
  CountsWriter tonightWriter(tonightCounts);
  std::vector<std::string> newLists;
  std::vector<std::uint32_t> newStart;
  std::vector<std::size_t> newKeysAt;
  std::vector<std::uint32_t> oldToNew(keyCount, kGone);
  std::vector<std::uint32_t> tonightLists;
  std::size_t next = 0;  // the next new key
  std::size_t oldList = 0;
  auto newList = tonight.lists_.begin();
  const auto newEnd = tonight.lists_.end();
  while (oldList < lists_.size() || newList != newEnd) {
    const bool takeOld = newList == newEnd || (oldList < lists_.size() && lists_[oldList] <= newList->first);
    const bool takeNew = oldList == lists_.size() || (newList != newEnd && newList->first <= lists_[oldList]);
    const std::size_t listIndex = newLists.size();
    newLists.push_back(takeOld ? lists_[oldList] : newList->first);
    newStart.push_back(static_cast<std::uint32_t>(next));
    newKeysAt.push_back(store.size());
    if (takeNew) tonightLists.push_back(static_cast<std::uint32_t>(listIndex));
    const std::span<const std::uint8_t> oldKeys = takeOld ? KeysOfList(oldList) : std::span<const std::uint8_t>();
    std::size_t k = takeOld ? listStart_[oldList] : 0;
    std::size_t oldAt = 0;
    SnapshotBuilder::Files none;
    SnapshotBuilder::Files& files = takeNew ? newList->second : none;
    const std::span<const std::uint8_t> newKeys = AsBytes(files.keys);
    std::size_t f = 0;
    std::size_t newAt = 0;
    StoredKey oldKey;
    bool haveOld = false;
    auto nextOld = [&] {
      haveOld = oldAt < oldKeys.size();
      if (haveOld) oldKey = NextKey(oldKeys, oldAt);
    };
    StoredKey newKey;
    KeyOrder newOrder;
    bool haveNew = false;
    auto nextNew = [&] {
      // Files nobody downloaded make no key.
      for (haveNew = false; newAt < newKeys.size();) {
        newKey = NextKey(newKeys, newAt);
        if (files.counts[f++] == 0) continue;
        newOrder = KeyOrder(newKey.name, newKey.ordinal);
        haveNew = true;
        return;
      }
    };
    nextOld();
    nextNew();
    while (haveOld || haveNew) {
      const int order = !haveNew ? -1 : !haveOld ? 1 : Compare(KeyOrder(oldKey.name, oldKey.ordinal), newOrder);
      if (order > 0) {
        // A new file.
        store.append(AsText(newKey.bytes));
        tonightWriter.Change(next++, files.counts[f - 1]);
        nextNew();
        continue;
      }
      // An old key: it stays when tonight counts it, or when a kept
      // snapshot does; tonight it counts what tonight's file does, 0 when
      // its list was read without it, and as before when it was not read.
      const bool same = order == 0;
      const std::uint32_t held = same ? files.counts[f - 1] : takeNew ? heldOf(k) : values[k];
      if (same || used[k] || (takeNew && held > 0)) {
        oldToNew[k] = static_cast<std::uint32_t>(next);
        store.append(AsText(oldKey.bytes));
        if (held != values[k]) tonightWriter.Change(next, held);
        ++next;
      }
      ++k;
      nextOld();
      if (same) nextNew();
    }
    if (takeNew) {
      // Done with tonight's files of the list.
      std::string().swap(files.keys);
      std::vector<std::uint32_t>().swap(files.counts);
      ++newList;
    }
    if (takeOld) ++oldList;
  }
  tonight.lists_.clear();
  tonight.history_ = nullptr;
  std::vector<std::uint32_t>().swap(tonight.heldCounts_);
  std::vector<bool>().swap(tonight.heldSeen_);
  newStart.push_back(static_cast<std::uint32_t>(next));
  newKeysAt.push_back(store.size());
  tonightWriter.Finish(next);

  // The kept snapshots' counts, now against the new keys and the kept
  // snapshot before. A change of a snapshot that follows a kept one carries
  // over as it is, to the key's new place; after snapshots that go, the
  // keys they changed are compared with what the last kept one had.
  std::vector<std::int64_t> newListOf(lists_.size(), -1);
  for (std::size_t l = 0, n = 0; l < lists_.size(); ++l) {
    while (newLists[n] != lists_[l]) ++n;
    newListOf[l] = static_cast<std::int64_t>(n);
  }
  std::vector<Snapshot> newSnapshots;
  std::fill(values.begin(), values.end(), 0);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pending;  // key, its count at the last kept snapshot
  for (std::size_t s = 0; s < through; ++s) {
    const bool keep = kept[s];
    const std::span<const std::uint8_t> counts = CountsOfSnapshot(snapshots_[s]);
    if (!keep || !pending.empty()) {
      WalkCounts(counts, keyCount, [&](std::size_t k, std::uint32_t count) {
        pending.emplace_back(static_cast<std::uint32_t>(k), values[k]);
        values[k] = count;
      });
      if (!keep) continue;
    }
    Snapshot snapshot;
    snapshot.day = snapshots_[s].day;
    for (const std::uint32_t l : snapshots_[s].lists) {
      snapshot.lists.push_back(static_cast<std::uint32_t>(newListOf[l]));
    }
    snapshot.countsAt = store.size();
    CountsWriter writer(store);
    if (pending.empty()) {
      WalkCounts(counts, keyCount, [&](std::size_t k, std::uint32_t count) {
        values[k] = count;
        if (oldToNew[k] != kGone) writer.Change(oldToNew[k], count);
      });
    } else {
      // The first entry of each key holds its count before them.
      std::stable_sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (std::size_t i = 0; i < pending.size(); ++i) {
        const auto [k, before] = pending[i];
        if (i > 0 && pending[i - 1].first == k) continue;
        if (oldToNew[k] != kGone && values[k] != before) writer.Change(oldToNew[k], values[k]);
      }
      pending.clear();
    }
    writer.Finish(next);
    snapshot.countsSize = store.size() - snapshot.countsAt;
    newSnapshots.push_back(std::move(snapshot));
  }
  Snapshot latest;
  latest.day = today;
  latest.lists = std::move(tonightLists);
  latest.countsAt = store.size();
  latest.countsSize = tonightCounts.size();
  store += tonightCounts;
  newSnapshots.push_back(std::move(latest));

  lists_ = std::move(newLists);
  listStart_ = std::move(newStart);
  listKeysAt_ = std::move(newKeysAt);
  store_ = std::move(store);
  snapshots_ = std::move(newSnapshots);
}

SnapshotBuilder::SnapshotBuilder(const History& history)
    : history_(&history),
      heldCounts_(history.listStart_.empty() ? 0 : history.listStart_.back(), 0),
      heldSeen_(heldCounts_.size(), false) {}

std::optional<std::size_t> SnapshotBuilder::HeldList(std::string_view listName) const {
  if (history_ == nullptr) return std::nullopt;
  const std::vector<std::string>& lists = history_->lists_;
  const auto found = std::lower_bound(lists.begin(), lists.end(), listName);
  if (found == lists.end() || *found != listName) return std::nullopt;
  return static_cast<std::size_t>(found - lists.begin());
}

void SnapshotBuilder::Split(std::string_view listName, const std::vector<SeenFile>& files) {
  Files own;
  auto append = [&](const SeenFile& file) {
    PutKey(own.keys, std::span(reinterpret_cast<const std::uint8_t*>(file.name), file.length), file.ordinal);
    own.counts.push_back(file.downloads);
  };
  const std::optional<std::size_t> list = HeldList(listName);
  if (!list) {
    std::size_t size = 0;
    for (const SeenFile& file : files) size += 1 + file.length + VarintSize(file.ordinal);
    own.keys.reserve(size);
    own.counts.reserve(files.size());
    for (const SeenFile& file : files) append(file);
    lists_.emplace(std::string(listName), std::move(own));
    return;
  }
  // Both in key order: the history's keys walked beside the files. Most
  // nights most files are the keys they were, which one comparison of
  // their bytes finds.
  const std::span<const std::uint8_t> keys = history_->KeysOfList(*list);
  std::size_t k = history_->listStart_[*list];
  std::size_t at = 0;
  StoredKey key;
  bool haveKey = false;
  auto nextKey = [&] {
    haveKey = at < keys.size();
    if (haveKey) key = NextKey(keys, at);
  };
  auto match = [&](const SeenFile& file) {
    heldCounts_[k] = file.downloads;
    heldSeen_[k] = true;
    ++k;
    nextKey();
  };
  nextKey();
  for (const SeenFile& file : files) {
    const std::span<const std::uint8_t> name(reinterpret_cast<const std::uint8_t*>(file.name), file.length);
    if (haveKey && key.ordinal == file.ordinal && key.name.size() == name.size() &&
        std::memcmp(key.name.data(), name.data(), name.size()) == 0) {
      match(file);
      continue;
    }
    const KeyOrder order(name, file.ordinal);
    auto orderOfKey = [&] { return KeyOrder(key.name, key.ordinal); };
    while (haveKey && orderOfKey() < order) {
      ++k;
      nextKey();
    }
    if (haveKey && orderOfKey() == order) {
      match(file);
      continue;
    }
    append(file);
  }
  lists_.emplace(std::string(listName), std::move(own));
}

std::vector<SeenFile> SnapshotBuilder::FilesOf(std::string_view listName, const Files& files) const {
  auto fileOf = [](const StoredKey& key, std::uint32_t downloads) {
    SeenFile file;
    std::memcpy(file.name, key.name.data(), key.name.size());
    file.length = static_cast<std::uint8_t>(key.name.size());
    file.ordinal = key.ordinal;
    file.downloads = downloads;
    return file;
  };
  std::vector<SeenFile> own;
  const std::span<const std::uint8_t> keys = AsBytes(files.keys);
  for (std::size_t at = 0, f = 0; at < keys.size(); ++f) own.push_back(fileOf(NextKey(keys, at), files.counts[f]));
  const std::optional<std::size_t> list = HeldList(listName);
  if (!list) return own;
  std::vector<SeenFile> held;
  const std::span<const std::uint8_t> heldKeys = history_->KeysOfList(*list);
  for (std::size_t at = 0, k = history_->listStart_[*list]; at < heldKeys.size(); ++k) {
    const StoredKey key = NextKey(heldKeys, at);
    if (heldSeen_[k]) held.push_back(fileOf(key, heldCounts_[k]));
  }
  std::vector<SeenFile> all;
  all.reserve(own.size() + held.size());
  std::merge(held.begin(), held.end(), own.begin(), own.end(), std::back_inserter(all));
  return all;
}

void SnapshotBuilder::AddBase(std::string_view listName, std::vector<SeenFile> files, std::uint32_t base,
                              std::span<const std::uint32_t> places) {
  const auto found = lists_.find(listName);
  const bool again = found != lists_.end();
  std::vector<SeenFile> held;
  if (again) {
    held = FilesOf(listName, found->second);
    lists_.erase(found);
    if (const std::optional<std::size_t> list = HeldList(listName)) {
      for (std::size_t k = history_->listStart_[*list]; k < history_->listStart_[*list + 1]; ++k) {
        heldCounts_[k] = 0;
        heldSeen_[k] = false;
      }
    }
    // Each name's ordinals go on from those it has already.
    for (SeenFile& file : files) {
      const auto after = std::upper_bound(held.begin(), held.end(), file.view(),
                                          [](std::string_view name, const SeenFile& a) { return name < a.view(); });
      if (after != held.begin() && (after - 1)->view() == file.view()) file.ordinal += (after - 1)->ordinal + 1;
    }
  }
  if (places.size() == files.size() && !files.empty()) {
    Origins& origins = origins_[base];
    origins.listName = std::string(listName);
    origins.ordinals.clear();
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (files[i].ordinal != 0) origins.ordinals.emplace_back(places[i], files[i].ordinal);
    }
    std::sort(origins.ordinals.begin(), origins.ordinals.end());
  }
  if (!again) {
    Split(listName, files);
    return;
  }
  held.insert(held.end(), files.begin(), files.end());
  std::sort(held.begin(), held.end());
  Split(listName, held);
}

std::optional<FileKey> SnapshotBuilder::KeyOf(FileOrigin origin, std::string_view fileName) const {
  const auto found = origins_.find(origin.base);
  if (found == origins_.end()) return std::nullopt;
  const auto& ordinals = found->second.ordinals;
  const auto at =
      std::lower_bound(ordinals.begin(), ordinals.end(), std::pair<std::uint32_t, std::uint32_t>(origin.place, 0));
  const std::uint32_t ordinal = at != ordinals.end() && at->first == origin.place ? at->second : 0;
  return FileKey{found->second.listName, std::string(fileName), ordinal};
}

std::vector<std::pair<std::string, std::vector<SeenFile>>> SnapshotBuilder::Take() {
  std::vector<std::pair<std::string, std::vector<SeenFile>>> lists;
  lists.reserve(lists_.size());
  for (auto& [name, files] : lists_) lists.emplace_back(name, FilesOf(name, files));
  lists_.clear();
  std::fill(heldCounts_.begin(), heldCounts_.end(), 0);
  std::fill(heldSeen_.begin(), heldSeen_.end(), false);
  return lists;
}

History ReadHistory(FileSystem& files, const std::string& path, std::string& damage) {
  damage.clear();
  FileInfo info;
  if (const int error = files.GetPathInfo(path, info); error != 0) FailFile(files, error, FileOperation::kOpen, path);
  if (info.kind == FileKind::kMissing) return {};
  if (info.kind != FileKind::kRegular) throw FatalError{kAccessDenied, "opening " + path + ": not a regular file"};
  FileHandle handle = -1;
  if (const int error = files.OpenRead(path, handle); error != 0) FailFile(files, error, FileOperation::kOpen, path);
  auto fail = [&](int error) {
    files.Close(handle);
    FailFile(files, error, FileOperation::kRead, path);
  };
  if (const int error = files.GetHandleInfo(handle, info); error != 0) fail(error);
  if (info.size > kMaxHistorySize) {
    files.Close(handle);
    damage = "larger than a history can be";
    return {};
  }
  std::string bytes(static_cast<std::size_t>(info.size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    std::size_t got = 0;
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const std::span<std::uint8_t> room(reinterpret_cast<std::uint8_t*>(bytes.data()) + filled, bytes.size() - filled);
    if (const int error = files.Read(handle, room, got); error != 0) fail(error);
    if (got == 0) break;
    filled += got;
    if (filled > kMaxHistorySize) break;
  }
  if (const int error = files.Close(handle); error != 0) FailFile(files, error, FileOperation::kClose, path);
  bytes.resize(filled);
  auto decoded = History::DecodeTaking(std::move(bytes));
  if (auto* reason = std::get_if<std::string>(&decoded)) {
    damage = std::move(*reason);
    return {};
  }
  return std::move(std::get<History>(decoded));
}

History LoadHistory(Console& console, FileSystem& files) {
  const std::string path(kHistoryFileName);
  std::string damage;
  History history = ReadHistory(files, path, damage);
  if (damage.empty()) return history;
  const std::string aside(kDamagedHistoryFileName);
  if (const int error = files.Rename(path, aside); error != 0) FailFile(files, error, FileOperation::kReplace, path);
  if (console.CursorColumn() != 1) console.NewLine();
  WriteColoured(console, {{Colour::kWhite, "History Damaged: "},
                          {Colour::kLightRed, path},
                          {Colour::kCyan, " (" + damage + ")\n"},
                          {Colour::kCyan, "Kept as " + aside + "; the history starts again with this run.\n"}});
  console.SetColour(Colour::kLightGrey);
  return {};
}

void SaveHistory(History& history, Day today, SnapshotBuilder& snapshot, FileSystem& files) {
  history.Add(today, snapshot);
  WriteHistory(history, files);
}

void WriteHistory(const History& history, FileSystem& files) {
  ReplacementFile file(files, std::string(kHistoryFileName));
  history.EncodeTo([&](std::string_view piece) { WriteInPieces(file, piece); });
  file.Commit();
}

std::vector<FileKey> RankedKeys(const RankingTable& table, const SnapshotBuilder& snapshot) {
  std::vector<FileKey> keys;
  keys.reserve(table.count());
  for (std::size_t i = 1; i <= table.count(); ++i) {
    const RankingTable::RankedFile file = table.Ranked(i);
    std::optional<FileKey> key = snapshot.KeyOf(file.origin(), file.fileName());
    keys.push_back(key ? std::move(*key) : FileKey{{}, std::string(file.fileName()), 0});
  }
  return keys;
}

}  // namespace zolt
