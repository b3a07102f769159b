#include "ranking/history.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <tuple>

#include "ranking/history_bytes.h"

namespace zolt {
namespace {

using namespace history_bytes;

constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kVersionWithoutBulletins = 1;
constexpr int kDailyDays = 14;
constexpr int kWeeklyDays = 91;
constexpr int kLongestHot = 90;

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
std::vector<bool> KeptDays(const std::vector<Day>& days, Day today) {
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

// The bulletins section of a body: varint n, then each configuration's
// listed bulletin, names increasing.
void PutBulletins(std::string& out, const std::map<std::string, ListedBulletin, std::less<>>& bulletins) {
  PutVarint(out, static_cast<std::uint32_t>(bulletins.size()));
  auto text = [&out](std::string_view value) {
    PutVarint(out, static_cast<std::uint32_t>(value.size()));
    out += value;
  };
  for (const auto& [name, bulletin] : bulletins) {
    text(name);
    PutVarint(out, static_cast<std::uint32_t>(bulletin.day));
    PutU64(out, bulletin.fingerprint);
    out += static_cast<char>(bulletin.compared ? 1 : 0);
    PutVarint(out, static_cast<std::uint32_t>(bulletin.rows.size()));
    for (std::size_t r = 0; r < bulletin.rows.size(); ++r) {
      text(bulletin.rows[r].listName);
      text(bulletin.rows[r].fileName);
      PutVarint(out, bulletin.rows[r].ordinal);
      out += static_cast<char>(bulletin.isNew[r] ? 1 : 0);
    }
  }
}

// Reads the bulletins section into `bulletins`; false when it does not hold
// together.
bool GetBulletins(Reader& in, std::map<std::string, ListedBulletin, std::less<>>& bulletins) {
  const std::uint32_t bulletinCount = in.Varint();
  if (in.bad() || bulletinCount > in.left()) return false;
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
    if (!text(1, kConfigurationNameCapacity, name)) return false;
    if (!bulletins.empty() && !(bulletins.rbegin()->first < name)) return false;
    const std::uint32_t day = in.Varint();
    if (day > static_cast<std::uint32_t>(std::numeric_limits<Day>::max())) return false;
    bulletin.day = static_cast<Day>(day);
    const auto fingerprint = in.Bytes(8);
    if (in.bad() || !flag(bulletin.compared)) return false;
    bulletin.fingerprint = GetU64(fingerprint, 0);
    const std::uint32_t rows = in.Varint();
    if (in.bad() || rows > in.left()) return false;  // each row takes at least five bytes
    for (std::uint32_t r = 0; r < rows; ++r) {
      FileKey key;
      bool isNew = false;
      if (!text(0, kNameCapacity, key.listName) || !text(0, kNameCapacity, key.fileName)) return false;
      key.ordinal = in.Varint();
      if (in.bad() || !flag(isNew)) return false;
      bulletin.rows.push_back(std::move(key));
      bulletin.isNew.push_back(isNew);
    }
    bulletins.emplace(std::move(name), std::move(bulletin));
  }
  return true;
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
  if (version != kVersionWithoutBulletins && !GetBulletins(in, history.bulletins_)) return corrupt;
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
  PutBulletins(bulletins, bulletins_);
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
  write(Header(kVersion, size, sum.Finish()));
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
  const ListCounts& held = counts[static_cast<std::size_t>(found - lists.begin())];
  if (!load) return &held;
  if (!load(listName, held.day, loadedKeys_, loadedValues_)) return nullptr;
  loaded_ = {loadedKeys_, loadedValues_, held.day};
  return &loaded_;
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

std::vector<std::uint32_t> History::SnapshotsReading(std::string_view listName) const {
  std::vector<std::uint32_t> reading;
  const auto list = std::lower_bound(lists_.begin(), lists_.end(), listName);
  if (list == lists_.end() || *list != listName) return reading;
  const auto l = static_cast<std::uint32_t>(list - lists_.begin());
  for (std::size_t s = 0; s < snapshots_.size(); ++s) {
    if (std::binary_search(snapshots_[s].lists.begin(), snapshots_[s].lists.end(), l)) {
      reading.push_back(static_cast<std::uint32_t>(s));
    }
  }
  return reading;
}

std::vector<History> History::EachListAlone() const {
  // One walk over the snapshots; at each, every list it read gets a
  // snapshot of its own keys' counts there.
  std::vector<History> alone(lists_.size());
  const std::size_t keyCount = listStart_.empty() ? 0 : listStart_.back();
  std::vector<std::uint32_t> values(keyCount, 0);
  std::vector<SeenFile> files;
  for (const Snapshot& snapshot : snapshots_) {
    WalkCounts(CountsOfSnapshot(snapshot), keyCount, [&](std::size_t k, std::uint32_t count) { values[k] = count; });
    for (const std::uint32_t l : snapshot.lists) {
      files.clear();
      const std::span<const std::uint8_t> keys = KeysOfList(l);
      std::size_t k = listStart_[l];
      for (std::size_t at = 0; at < keys.size(); ++k) {
        const StoredKey key = NextKey(keys, at);
        if (values[k] == 0) continue;
        SeenFile& file = files.emplace_back();
        std::memcpy(file.name, key.name.data(), key.name.size());
        file.length = static_cast<std::uint8_t>(key.name.size());
        file.ordinal = key.ordinal;
        file.downloads = values[k];
      }
      History& one = alone[l];
      one.AddKeeping(snapshot.day, {{lists_[l], files}}, std::vector<bool>(one.snapshots(), true));
    }
  }
  return alone;
}

std::uint64_t KeyDigest(const FileKey& key) { return KeyDigest(key.listName, key.fileName, key.ordinal); }

std::uint64_t KeyDigest(std::string_view listName, std::string_view fileName, std::uint32_t ordinal) {
  // The names' lengths as varints, the names, the ordinal; on the stack
  // for the names of the board's records.
  char small[64];
  std::string large;
  char* out = small;
  if (listName.size() + fileName.size() > sizeof small - 16) {
    large.resize(listName.size() + fileName.size() + 16);
    out = large.data();
  }
  char* const begin = out;
  out = PutVarintAt(out, static_cast<std::uint32_t>(listName.size()));
  out = std::copy(listName.begin(), listName.end(), out);
  out = PutVarintAt(out, static_cast<std::uint32_t>(fileName.size()));
  out = std::copy(fileName.begin(), fileName.end(), out);
  for (int i = 0; i < 4; ++i) *out++ = static_cast<char>(ordinal >> (8 * i));
  return Checksum(AsBytes(std::string_view(begin, static_cast<std::size_t>(out - begin))));
}

std::vector<bool> NewRows(std::span<const std::uint64_t> rows, std::vector<std::uint64_t> before) {
  // The digests before in a table of twice their number or more, each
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
  std::erase_if(bulletins_, [today](const auto& entry) {
    const std::int64_t age = std::int64_t{today} - entry.second.day;
    return age < 0 || age > kWeeklyDays;
  });
  AddKeeping(today, lists, Kept(Days(), today));
}

void History::AddKeeping(Day today, const std::vector<std::pair<std::string, std::vector<SeenFile>>>& lists,
                         const std::vector<bool>& kept) {
  TonightsFiles tonight(*this);
  for (const auto& [name, files] : lists) tonight.Split(name, files);
  Merge(today, tonight, kept);
}

std::vector<bool> History::Kept(const std::vector<Day>& days, Day today) { return KeptDays(days, today); }

void History::Merge(Day today, TonightsFiles& tonight, const std::vector<bool>& kept) {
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
    TonightsFiles::Files none;
    TonightsFiles::Files& files = takeNew ? newList->second : none;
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

TonightsFiles::TonightsFiles(const History& history)
    : history_(&history),
      heldCounts_(history.listStart_.empty() ? 0 : history.listStart_.back(), 0),
      heldSeen_(heldCounts_.size(), false) {}

std::optional<std::size_t> TonightsFiles::HeldList(std::string_view listName) const {
  if (history_ == nullptr) return std::nullopt;
  const std::vector<std::string>& lists = history_->lists_;
  const auto found = std::lower_bound(lists.begin(), lists.end(), listName);
  if (found == lists.end() || *found != listName) return std::nullopt;
  return static_cast<std::size_t>(found - lists.begin());
}

void TonightsFiles::Split(std::string_view listName, const std::vector<SeenFile>& files) {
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

}  // namespace zolt
