#include "ranking/history.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <limits>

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
void PutVarint(std::string& out, std::uint32_t value) {
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

std::uint64_t GetU64(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}
std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// Reads the body front to back; any read past its end, or a varint that
// runs over 32 bits, makes it bad for good.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool bad() const { return bad_; }
  std::size_t left() const { return bytes_.size() - at_; }

  std::uint32_t Varint() {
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

std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// `values` against `before`, both one count per key.
std::string EncodeCounts(std::span<const std::uint32_t> before, std::span<const std::uint32_t> values) {
  std::string out;
  std::uint32_t run = 0;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (values[k] == before[k]) {
      ++run;
      continue;
    }
    PutVarint(out, run);
    PutVarint(out, values[k]);
    run = 0;
  }
  if (run > 0) PutVarint(out, run);
  return out;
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

}  // namespace

bool operator<(const SeenFile& a, const SeenFile& b) { return CompareKey(a, b.view(), b.ordinal) < 0; }

std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
  // Eight bytes a step, each step mixed through a multiplication and a
  // rotation: fast on large histories, and any changed byte changes it.
  constexpr std::uint64_t kPrime = 0x9E3779B97F4A7C15ULL;
  std::uint64_t hash = 0x5A4F4C54ULL ^ (bytes.size() * kPrime);
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    hash = (hash ^ GetU64(bytes, at)) * kPrime;
    hash ^= hash >> 29;
  }
  std::uint64_t tail = 0;
  for (std::size_t i = at; i < bytes.size(); ++i) tail |= std::uint64_t{bytes[i]} << (8 * (i - at));
  hash = (hash ^ tail) * kPrime;
  return hash ^ (hash >> 31);
}

void OrderSeenFiles(std::vector<SeenFile>& files) {
  std::stable_sort(files.begin(), files.end(),
                   [](const SeenFile& a, const SeenFile& b) { return a.view() < b.view(); });
  for (std::size_t i = 0; i < files.size(); ++i) {
    files[i].ordinal = i > 0 && files[i - 1].view() == files[i].view() ? files[i - 1].ordinal + 1 : 0;
  }
}

bool History::Apply(const Snapshot& snapshot, std::vector<std::uint32_t>& values) const {
  Reader in(std::span(reinterpret_cast<const std::uint8_t*>(snapshot.counts.data()), snapshot.counts.size()));
  std::size_t at = 0;
  while (at < values.size()) {
    const std::uint32_t run = in.Varint();
    if (in.bad() || run > values.size() - at) return false;
    at += run;
    if (at == values.size()) break;
    values[at++] = in.Varint();
    if (in.bad()) return false;
  }
  return in.left() == 0;
}

std::variant<History, std::string> History::Decode(std::span<const std::uint8_t> bytes) {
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
  history.keys_.reserve(static_cast<std::size_t>(keyCount));
  for (std::uint32_t l = 0; l < listCount; ++l) {
    for (std::uint32_t k = history.listStart_[l]; k < history.listStart_[l + 1]; ++k) {
      SeenFile key;
      const std::uint32_t length = in.Varint();
      if (length > kNameCapacity) return corrupt;
      const auto name = in.Bytes(length);
      key.ordinal = in.Varint();
      if (in.bad()) return corrupt;
      std::memcpy(key.name, name.data(), length);
      key.length = static_cast<std::uint8_t>(length);
      if (k > history.listStart_[l] && !(history.keys_.back() < key)) return corrupt;
      history.keys_.push_back(key);
    }
  }
  const std::uint32_t snapshotCount = in.Varint();
  if (in.bad() || snapshotCount > in.left()) return corrupt;
  std::vector<std::uint32_t> values(history.keys_.size(), 0);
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
    snapshot.counts = std::string(AsText(in.Bytes(size)));
    if (in.bad() || !history.Apply(snapshot, values)) return corrupt;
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
  return history;
}

std::string History::Encode() const {
  // The header first, its size and checksum filled in once the body is there.
  std::string file(kMagic);
  PutU32(file, kVersion);
  PutU32(file, 0);
  PutU64(file, 0);
  PutU64(file, 0);
  std::string& body = file;
  PutVarint(body, static_cast<std::uint32_t>(lists_.size()));
  for (std::size_t l = 0; l < lists_.size(); ++l) {
    PutVarint(body, static_cast<std::uint32_t>(lists_[l].size()));
    body += lists_[l];
    PutVarint(body, listStart_[l + 1] - listStart_[l]);
  }
  for (const SeenFile& key : keys_) {
    PutVarint(body, key.length);
    body.append(key.name, key.length);
    PutVarint(body, key.ordinal);
  }
  PutVarint(body, static_cast<std::uint32_t>(snapshots_.size()));
  for (const Snapshot& snapshot : snapshots_) {
    PutVarint(body, static_cast<std::uint32_t>(snapshot.day));
    PutVarint(body, static_cast<std::uint32_t>(snapshot.lists.size()));
    for (const std::uint32_t index : snapshot.lists) PutVarint(body, index);
    PutVarint(body, static_cast<std::uint32_t>(snapshot.counts.size()));
    body += snapshot.counts;
  }
  PutVarint(body, static_cast<std::uint32_t>(bulletins_.size()));
  auto text = [&body](std::string_view value) {
    PutVarint(body, static_cast<std::uint32_t>(value.size()));
    body += value;
  };
  for (const auto& [name, bulletin] : bulletins_) {
    text(name);
    PutVarint(body, static_cast<std::uint32_t>(bulletin.day));
    PutU64(body, bulletin.fingerprint);
    body += static_cast<char>(bulletin.compared ? 1 : 0);
    PutVarint(body, static_cast<std::uint32_t>(bulletin.rows.size()));
    for (std::size_t r = 0; r < bulletin.rows.size(); ++r) {
      text(bulletin.rows[r].listName);
      text(bulletin.rows[r].fileName);
      PutVarint(body, bulletin.rows[r].ordinal);
      body += static_cast<char>(bulletin.isNew[r] ? 1 : 0);
    }
  }
  const std::span<const std::uint8_t> written(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  std::string sizes;
  PutU64(sizes, file.size() - kHeaderSize);
  PutU64(sizes, Checksum(written.subspan(kHeaderSize)));
  file.replace(16, sizes.size(), sizes);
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
  std::vector<std::uint32_t> values(keys_.size(), 0);
  std::vector<int> newest(lists_.size(), -1);  // the snapshot each list's counts come from
  std::vector<std::uint32_t> reference(keys_.size(), 0);
  for (std::size_t s = 0; s < snapshots_.size() && snapshots_[s].day <= cutoff; ++s) {
    Apply(snapshots_[s], values);
    for (const std::uint32_t l : snapshots_[s].lists) {
      newest[l] = static_cast<int>(s);
      std::copy(At(values, listStart_[l]), At(values, listStart_[l + 1]), At(reference, listStart_[l]));
    }
  }
  Since since;
  since.values = std::move(reference);
  for (std::size_t l = 0; l < lists_.size(); ++l) {
    if (newest[l] < 0) continue;
    since.lists.push_back(lists_[l]);
    const std::size_t begin = listStart_[l];
    const std::size_t count = listStart_[l + 1] - begin;
    since.counts.push_back({std::span(keys_).subspan(begin, count), std::span(since.values).subspan(begin, count),
                            snapshots_[static_cast<std::size_t>(newest[l])].day});
  }
  return since;
}

std::vector<std::uint32_t> History::CountsOf(std::string_view listName, std::string_view fileName,
                                             std::uint32_t ordinal) const {
  const auto list = std::lower_bound(lists_.begin(), lists_.end(), listName);
  if (list == lists_.end() || *list != listName) return {};
  const std::size_t l = static_cast<std::size_t>(list - lists_.begin());
  const auto first = At(keys_, listStart_[l]);
  const auto last = At(keys_, listStart_[l + 1]);
  const auto key =
      std::lower_bound(first, last, 0, [&](const SeenFile& a, int) { return CompareKey(a, fileName, ordinal) < 0; });
  if (key == last || CompareKey(*key, fileName, ordinal) != 0) return {};
  const std::size_t k = static_cast<std::size_t>(key - keys_.begin());
  std::vector<std::uint32_t> values(keys_.size(), 0);
  std::vector<std::uint32_t> counts;
  for (const Snapshot& snapshot : snapshots_) {
    Apply(snapshot, values);
    const bool read = std::binary_search(snapshot.lists.begin(), snapshot.lists.end(), static_cast<std::uint32_t>(l));
    counts.push_back(read ? values[k] : 0);
  }
  return counts;
}

std::vector<std::vector<std::uint32_t>> History::CountsOfEach(std::span<const FileKey> keys) const {
  // Each key's index among all keys, or none.
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> indexes(keys.size(), kNone);
  std::vector<std::size_t> lists(keys.size(), kNone);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto list = std::lower_bound(lists_.begin(), lists_.end(), keys[i].listName);
    if (list == lists_.end() || *list != keys[i].listName) continue;
    const std::size_t l = static_cast<std::size_t>(list - lists_.begin());
    const auto first = At(keys_, listStart_[l]);
    const auto last = At(keys_, listStart_[l + 1]);
    const auto key = std::lower_bound(
        first, last, 0, [&](const SeenFile& a, int) { return CompareKey(a, keys[i].fileName, keys[i].ordinal) < 0; });
    if (key == last || CompareKey(*key, keys[i].fileName, keys[i].ordinal) != 0) continue;
    indexes[i] = static_cast<std::size_t>(key - keys_.begin());
    lists[i] = l;
  }
  std::vector<std::vector<std::uint32_t>> counts(keys.size());
  std::vector<std::uint32_t> values(keys_.size(), 0);
  for (const Snapshot& snapshot : snapshots_) {
    Apply(snapshot, values);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (indexes[i] == kNone) continue;
      const bool read =
          std::binary_search(snapshot.lists.begin(), snapshot.lists.end(), static_cast<std::uint32_t>(lists[i]));
      counts[i].push_back(read ? values[indexes[i]] : 0);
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
  const std::vector<bool> kept = Kept(Days(), today);
  std::erase_if(bulletins_, [today](const auto& entry) {
    const std::int64_t age = std::int64_t{today} - entry.second.day;
    return age < 0 || age > kWeeklyDays;
  });

  // The keys that stay: those counted above 0 in a kept snapshot, and those
  // of tonight's files with downloads.
  std::vector<bool> used(keys_.size(), false);
  {
    std::vector<std::uint32_t> values(keys_.size(), 0);
    for (std::size_t s = 0; s < snapshots_.size(); ++s) {
      Apply(snapshots_[s], values);
      if (!kept[s]) continue;
      for (std::size_t k = 0; k < values.size(); ++k) used[k] = used[k] || values[k] != 0;
    }
  }
  // Merged list by list: the old keys that stay, tonight's counted files.
  std::vector<std::string> newLists;
  std::vector<std::uint32_t> newStart;
  std::vector<SeenFile> newKeys;
  std::vector<std::int64_t> oldToNew(keys_.size(), -1);
  std::vector<std::uint32_t> tonight;  // per new key
  std::vector<std::uint32_t> tonightLists;
  std::size_t oldList = 0;
  std::size_t newList = 0;
  while (oldList < lists_.size() || newList < lists.size()) {
    const bool takeOld =
        newList == lists.size() || (oldList < lists_.size() && lists_[oldList] <= lists[newList].first);
    const bool takeNew =
        oldList == lists_.size() || (newList < lists.size() && lists[newList].first <= lists_[oldList]);
    const std::string& name = takeOld ? lists_[oldList] : lists[newList].first;
    const std::size_t listIndex = newLists.size();
    newLists.push_back(name);
    newStart.push_back(static_cast<std::uint32_t>(newKeys.size()));
    if (takeNew) tonightLists.push_back(static_cast<std::uint32_t>(listIndex));
    std::size_t k = takeOld ? listStart_[oldList] : 0;
    const std::size_t kEnd = takeOld ? listStart_[oldList + 1] : 0;
    const std::vector<SeenFile> none;
    const std::vector<SeenFile>& files = takeNew ? lists[newList].second : none;
    std::size_t f = 0;
    while (k < kEnd || f < files.size()) {
      while (f < files.size() && files[f].downloads == 0) ++f;
      const bool haveOld = k < kEnd;
      const bool haveNew = f < files.size();
      if (!haveOld && !haveNew) break;
      const bool oldFirst = haveOld && (!haveNew || !(files[f] < keys_[k]));
      const bool same = haveOld && haveNew && !(files[f] < keys_[k]) && !(keys_[k] < files[f]);
      if (oldFirst && !same) {
        if (used[k]) {
          oldToNew[k] = static_cast<std::int64_t>(newKeys.size());
          newKeys.push_back(keys_[k]);
          tonight.push_back(0);
        }
        ++k;
        continue;
      }
      if (same) oldToNew[k++] = static_cast<std::int64_t>(newKeys.size());
      SeenFile key = files[f];
      key.downloads = 0;
      newKeys.push_back(key);
      tonight.push_back(files[f].downloads);
      ++f;
    }
    if (takeOld) ++oldList;
    if (takeNew) ++newList;
  }
  newStart.push_back(static_cast<std::uint32_t>(newKeys.size()));

  // The kept snapshots' counts, now against the new keys.
  std::vector<Snapshot> newSnapshots;
  std::vector<std::uint32_t> oldValues(keys_.size(), 0);
  std::vector<std::uint32_t> before(newKeys.size(), 0);
  std::vector<std::uint32_t> now(newKeys.size(), 0);
  std::vector<std::int64_t> newListOf(lists_.size(), -1);
  for (std::size_t l = 0, n = 0; l < lists_.size(); ++l) {
    while (newLists[n] != lists_[l]) ++n;
    newListOf[l] = static_cast<std::int64_t>(n);
  }
  for (std::size_t s = 0; s < snapshots_.size(); ++s) {
    Apply(snapshots_[s], oldValues);
    if (!kept[s]) continue;
    std::fill(now.begin(), now.end(), 0);
    for (std::size_t k = 0; k < oldValues.size(); ++k) {
      if (oldToNew[k] >= 0) now[static_cast<std::size_t>(oldToNew[k])] = oldValues[k];
    }
    Snapshot snapshot;
    snapshot.day = snapshots_[s].day;
    for (const std::uint32_t l : snapshots_[s].lists)
      snapshot.lists.push_back(static_cast<std::uint32_t>(newListOf[l]));
    snapshot.counts = EncodeCounts(before, now);
    newSnapshots.push_back(std::move(snapshot));
    before.swap(now);
  }
  // Tonight's: the lists not read keep the counts they had.
  for (std::size_t l = 0; l < newLists.size(); ++l) {
    if (std::binary_search(tonightLists.begin(), tonightLists.end(), static_cast<std::uint32_t>(l))) continue;
    std::copy(At(before, newStart[l]), At(before, newStart[l + 1]), At(tonight, newStart[l]));
  }
  Snapshot latest;
  latest.day = today;
  latest.lists = tonightLists;
  latest.counts = EncodeCounts(before, tonight);
  newSnapshots.push_back(std::move(latest));

  lists_ = std::move(newLists);
  listStart_ = std::move(newStart);
  keys_ = std::move(newKeys);
  snapshots_ = std::move(newSnapshots);
}

void SnapshotBuilder::AddBase(std::string_view listName, std::vector<SeenFile> files, std::uint32_t base,
                              std::span<const std::uint32_t> places) {
  const auto found = lists_.find(listName);
  if (found != lists_.end()) {
    const std::vector<SeenFile>& held = found->second;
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
  if (found == lists_.end()) {
    lists_.emplace(std::string(listName), std::move(files));
    return;
  }
  std::vector<SeenFile>& held = found->second;
  held.insert(held.end(), files.begin(), files.end());
  std::sort(held.begin(), held.end());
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
  for (auto& [name, files] : lists_) lists.emplace_back(name, std::move(files));
  lists_.clear();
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
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.size) + 1);
  std::size_t filled = 0;
  for (;;) {
    std::size_t got = 0;
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    if (const int error = files.Read(handle, std::span(bytes).subspan(filled), got); error != 0) fail(error);
    if (got == 0) break;
    filled += got;
    if (filled > kMaxHistorySize) break;
  }
  if (const int error = files.Close(handle); error != 0) FailFile(files, error, FileOperation::kClose, path);
  bytes.resize(filled);
  auto decoded = History::Decode(bytes);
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
  history.Add(today, snapshot.Take());
  WriteHistory(history, files);
}

void WriteHistory(const History& history, FileSystem& files) {
  ReplacementFile file(files, std::string(kHistoryFileName));
  file.Write(history.Encode());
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
