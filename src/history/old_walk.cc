/*
 * Reads the body of a version 1 or 2 history and rebuilds from its snapshots the states of each
 * list. DecodeBody checks the bytes once and fills an OldBody that views them; Snapshots, KeysOf
 * and StateWalk::Apply then read the same bytes again without looking at the results, so they need
 * a body that DecodeBody accepted. StateWalk keeps one current count a key: Apply overwrites
 * counts, Emit notes a list's state for a day, and AddTo replays the noted states into a builder.
 * The body and its bytes must outlive the walkers, which hold references to them.
 */
#include "history/old_walk.h"

#include <algorithm>

#include "history/digests.h"

namespace zolt::history::old {
namespace {

// Calls change(key, count) for each key the counts of one snapshot set, keys
// increasing, over `keyCount` keys; false when they do not fit the keys.
template <typename Change>
bool WalkCounts(std::span<const std::uint8_t> counts, std::size_t keyCount, Change&& change) {
  Reader in(counts);
  std::size_t at = 0;
  while (at < keyCount) {
    // The bytes alternate between a number of keys to skip and a count for the key after them.
    // Over 5 keys, 1 7 2 9 skips key 0, gives key 1 the count 7, skips keys 2 and 3 and gives key
    // 4 the count 9.
    const std::uint32_t run = in.Varint();
    if (in.bad() || run > keyCount - at) return false;
    at += run;
    // The last skip may reach the end with no count behind it; reading on would take a count for a
    // key past the last.
    if (at == keyCount) break;
    const std::uint32_t count = in.Varint();
    if (in.bad()) return false;
    // Counts are handed over while the bytes are still being read, so a set that fails late has
    // already changed its earlier keys. That is why DecodeBody walks each set with an empty change
    // first.
    change(at++, count);
  }
  return in.left() == 0;
}

// The next snapshot's head and counts, days increasing after `before`.
bool GetSnapshot(Reader& in, const OldBody& body, std::optional<Day> before, OldSnapshot& snapshot) {
  // The caller uses one snapshot again and again, and GetIncreasing appends, so the lists of the
  // snapshot before must go first.
  snapshot.read.clear();
  std::uint32_t reads = 0;
  if (!GetDay(in, snapshot.day) || (before && snapshot.day <= *before)) return false;
  if (!GetIncreasing(in, static_cast<std::uint32_t>(body.lists.size()), &snapshot.read, reads)) return false;
  const std::uint32_t size = in.Varint();
  snapshot.counts = in.Bytes(size);
  return !in.bad();
}

// The keys of every list, each list's increasing.
bool GetKeys(Reader& in, OldBody& body) {
  for (OldList& list : body.lists) {
    // The offset counts from the start of the body, since DecodeBody's reader began there; KeysOf
    // takes its subspan from it.
    list.keysAt = in.at();
    SeenFile before;
    for (std::uint32_t k = 0; k < list.keys; ++k) {
      SeenFile key;
      std::string_view name;
      if (!GetName(in, 0, kNameCapacity, name)) return false;
      std::copy(name.begin(), name.end(), key.name);
      key.length = static_cast<std::uint8_t>(name.size());
      key.ordinal = in.Varint();
      // The strict comparison refuses a repeated key as well as a misplaced one. It starts afresh
      // with each list, so two lists may hold the same key.
      if (in.bad() || (k > 0 && !(before < key))) return false;
      before = key;
    }
  }
  return true;
}

// The bulletins of a version 2 body, their rows made digests.
bool GetBulletins(Reader& in, std::vector<BulletinRecord>& bulletins) {
  const std::uint32_t count = in.Varint();
  if (in.bad() || count > in.left()) return false;
  for (std::uint32_t b = 0; b < count; ++b) {
    std::string_view name;
    BulletinRecord bulletin;
    ListedBulletin& listed = bulletin.listed;
    if (!GetName(in, 1, kConfigurationNameCapacity, name) || !GetDay(in, listed.day)) return false;
    bulletin.name = name;
    if (!bulletins.empty() && !(bulletins.back().name < bulletin.name)) return false;
    listed.fingerprint = in.U64();
    if (!GetFlag(in, listed.compared)) return false;
    const std::uint32_t rows = in.Varint();
    if (in.bad() || rows > in.left()) return false;  // a row takes five bytes at least
    for (std::uint32_t r = 0; r < rows; ++r) {
      std::string_view listName;
      std::string_view fileName;
      bool isNew = false;
      if (!GetName(in, 0, kNameCapacity, listName) || !GetName(in, 0, kNameCapacity, fileName)) return false;
      const std::uint32_t ordinal = in.Varint();
      if (in.bad() || !GetFlag(in, isNew)) return false;
      // The digest and the flag are pushed in pairs, so place r in one vector is the same row as
      // place r in the other.
      listed.rowDigests.push_back(KeyDigest(listName, fileName, ordinal));
      listed.isNew.push_back(isNew);
    }
    bulletins.push_back(std::move(bulletin));
  }
  return true;
}

// The keys of a list of a checked body, in order, counting 0.
State KeysOf(const OldBody& body, const OldList& list) {
  Reader in(body.bytes.subspan(list.keysAt));
  State keys(list.keys);
  for (SeenFile& key : keys) {
    std::string_view name;
    GetName(in, 0, kNameCapacity, name);
    std::copy(name.begin(), name.end(), key.name);
    key.length = static_cast<std::uint8_t>(name.size());
    key.ordinal = in.Varint();
  }
  return keys;
}

}  // namespace

// The two versions matter to kVersion alone. kContents has no case of its own and takes the
// default text.
std::string FileReason(Fault fault, std::uint32_t version, std::uint32_t expected) {
  switch (fault) {
    case Fault::kShort: return "shorter than its header";
    case Fault::kNotOurs: return "not a history of zolt";
    case Fault::kVersion: return "of version " + std::to_string(version) + ", not " + std::to_string(expected);
    case Fault::kSize: return "cut short or run on";
    case Fault::kChecksum: return "its checksum does not match";
    default: return std::string(kNotTogether);
  }
}

std::string BlockPhrase(Fault fault, std::uint32_t version) {
  switch (fault) {
    case Fault::kShort: return "is cut short";
    case Fault::kNotOurs: return "is not a history of zolt";
    case Fault::kVersion: return "is of version " + std::to_string(version) + ", not 2";
    case Fault::kSize: return "is cut short or run on";
    case Fault::kChecksum: return "does not match its checksum";
    default: return "does not hold together";
  }
}

// The version is stored only after the magic matches, so kShort and kNotOurs leave the caller's
// value as it was. Bytes 12 to 15 must be zero, and a header that breaks this is told as kSize,
// like a wrong body size.
Fault CheckHeader(std::span<const std::uint8_t> header, std::uint64_t bodySize, std::uint32_t low, std::uint32_t high,
                  std::uint32_t& version) {
  if (header.size() < kHeaderSize) return Fault::kShort;
  if (AsText(header.first(kMagic.size())) != kMagic) return Fault::kNotOurs;
  version = GetU32(header.data() + 8);
  if (version < low || version > high) return Fault::kVersion;
  if (GetU32(header.data() + 12) != 0 || GetU64(header.data() + 16) != bodySize) return Fault::kSize;
  return Fault::kNone;
}

Fault CheckFile(std::span<const std::uint8_t> file, std::uint32_t low, std::uint32_t high, std::uint32_t& version) {
  // Tested before the subspan, which must not start past the end of the file.
  if (file.size() < kHeaderSize) return Fault::kShort;
  const auto body = file.subspan(kHeaderSize);
  if (const Fault fault = CheckHeader(file, body.size(), low, high, version); fault != Fault::kNone) return fault;
  return GetU64(file.data() + 24) == Checksum(body) ? Fault::kNone : Fault::kChecksum;
}

bool GetDay(Reader& in, Day& day) {
  day = static_cast<Day>(in.VarintUpTo(kMaxDay));
  return !in.bad();
}

bool GetName(Reader& in, std::size_t least, std::size_t capacity, std::string_view& name) {
  const std::uint32_t length = in.Varint();
  if (in.bad() || length < least || length > capacity) return false;
  name = AsText(in.Bytes(length));
  return !in.bad();
}

bool GetFlag(Reader& in, bool& flag) {
  const std::uint8_t byte = in.Byte();
  flag = byte == 1;
  return !in.bad() && byte <= 1;
}

// Values are appended to what `out` already holds, and those read before a failure stay in it.
// With a limit of 4, the varints 2 0 3 pass, while 2 3 3 fails on the repeat and 1 4 on the limit.
bool GetIncreasing(Reader& in, std::uint32_t limit, std::vector<std::uint32_t>* out, std::uint32_t& count) {
  count = in.Varint();
  if (in.bad() || count > in.left()) return false;
  std::uint32_t before = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t value = in.Varint();
    if (in.bad() || value >= limit || (i > 0 && value <= before)) return false;
    before = value;
    if (out != nullptr) out->push_back(value);
  }
  return true;
}

// Needs a fresh body, since the lists and their starts are appended. The order is fixed: list
// names with key counts, then the keys, the snapshots and, from version 2 on, the bulletins.
bool DecodeBody(std::span<const std::uint8_t> bytes, std::uint32_t version, OldBody& body) {
  body.bytes = bytes;
  Reader in(bytes);
  const std::uint32_t listCount = in.Varint();
  if (in.bad() || listCount > in.left()) return false;
  std::uint64_t keyCount = 0;
  body.listStart.push_back(0);
  for (std::uint32_t l = 0; l < listCount; ++l) {
    OldList& list = body.lists.emplace_back();
    if (!GetName(in, 0, kNameCapacity, list.name)) return false;
    if (l > 0 && !(body.lists[l - 1].name < list.name)) return false;
    list.firstKey = static_cast<std::uint32_t>(keyCount);
    list.keys = in.Varint();
    // Summed in 64 bits, so that it cannot wrap before it is held against the bytes left. Lists of
    // 3, 0 and 2 keys make listStart 0 3 3 5.
    keyCount += list.keys;
    if (in.bad() || keyCount > in.left()) return false;  // a key takes two bytes at least
    body.listStart.push_back(static_cast<std::uint32_t>(keyCount));
  }
  if (!GetKeys(in, body)) return false;
  body.snapshots = in.Varint();
  if (in.bad() || body.snapshots > in.left()) return false;
  body.snapshotsAt = in.at();
  OldSnapshot snapshot;
  std::optional<Day> before;
  for (std::uint32_t s = 0; s < body.snapshots; ++s) {
    if (!GetSnapshot(in, body, before, snapshot) ||
        !WalkCounts(snapshot.counts, body.keyCount(), [](std::size_t, std::uint32_t) {})) {
      return false;
    }
    before = snapshot.day;
  }
  if (version >= kWholeVersion && !GetBulletins(in, body.bulletins)) return false;
  return in.left() == 0;
}

bool Snapshots::Next(OldSnapshot& snapshot) {
  if (taken_ == body_.snapshots) return false;
  // The order of days was checked by DecodeBody, so no earlier day is given here.
  GetSnapshot(in_, body_, std::nullopt, snapshot);
  ++taken_;
  return true;
}

StateWalk::StateWalk(const OldBody& body)
    : body_(body), values_(body.keyCount(), 0), touched_(body.keyCount(), 0), tracks_(body.lists.size()) {}

void StateWalk::Apply(std::span<const std::uint8_t> counts) {
  const std::vector<std::uint32_t>& start = body_.listStart;
  std::size_t list = 0;  // the key's; keys come increasing
  WalkCounts(counts, values_.size(), [&](std::size_t key, std::uint32_t count) {
    // A count set to its present value is no change and must not put the key in touched.
    if (values_[key] == count) return;
    if (key >= start[list + 1]) {
      // The last start not above the key is wanted, which passes over lists without keys. With
      // starts 0 3 3 5, key 3 belongs to list 2, not to the empty list 1.
      list = static_cast<std::size_t>(std::upper_bound(start.begin(), start.end(), key) - start.begin()) - 1;
    }
    Track& track = tracks_[list];
    // Only the first change since the last state kept is noted, with the count that state had: a
    // key going 5, 7, 9 leaves 5. Before the first state there is nothing to compare with, and
    // Emit will write every count.
    if (track.states > 0 && touched_[key] == 0) {
      touched_[key] = 1;
      track.touched.emplace_back(static_cast<std::uint32_t>(key - start[list]), values_[key]);
    }
    values_[key] = count;
  });
}

void StateWalk::Emit(std::uint32_t list, Day day) {
  Track& track = tracks_[list];
  const OldList& old = body_.lists[list];
  if (track.states == 0) {
    for (std::uint32_t k = 0; k < old.keys; ++k) PutVarint(track.first, values_[old.firstKey + k]);
    track.firstDay = track.lastDay = day;
    track.states = 1;
    return;
  }
  if (track.touched.empty()) return;
  // Several snapshots may have been applied since the last state, each adding its own increasing
  // places, so the whole is put in order before it is written.
  std::sort(track.touched.begin(), track.touched.end());
  scratch_.clear();
  ChangeWriter changes(scratch_);
  bool changed = false;
  for (const auto& [place, before] : track.touched) {
    const std::size_t key = old.firstKey + place;
    // Cleared for a key that changed back too, or its next change would go unnoted.
    touched_[key] = 0;
    if (values_[key] == before) continue;  // changed and changed back
    changes.Set(place, values_[key]);
    changed = true;
  }
  track.touched.clear();
  // lastDay stays where it was, so the next gap is counted from the last state kept: kept on day
  // 10, the same on day 12 and different on day 15 writes a gap of 5.
  if (!changed) return;
  changes.Finish();
  PutVarint(track.changes, static_cast<std::uint32_t>(day - track.lastDay));
  PutVarint(track.changes, scratch_.size());
  track.changes += scratch_;
  track.lastDay = day;
  ++track.states;
}

bool StateWalk::AddTo(std::uint32_t list, ImageWriter& image, const ListStat* stat) {
  // Taking the track out leaves an empty one behind, so HasState is false afterwards whether or
  // not the list is added.
  Track track = std::exchange(tracks_[list], Track{});
  const OldList& old = body_.lists[list];
  State state = KeysOf(body_, old);
  Reader first(AsBytes(track.first));
  for (SeenFile& key : state) key.downloads = first.Varint();
  {
    std::string whole;
    PutState(whole, state);
    // Above the payload's size (its head, the states, the digest) by the
    // changes' size varints at most.
    if (32 + old.name.size() + whole.size() + track.changes.size() > kMaxPayload) return false;
  }
  ListHistoryBuilder builder(image.NextId(), old.name);
  builder.Add(track.firstDay, state);
  // The newest state kept: the counts now, but for those changed since.
  for (std::uint32_t k = 0; k < old.keys; ++k) state[k].downloads = values_[old.firstKey + k];
  // Counts applied after the last Emit are not part of its state. If that state had 5 and a later
  // snapshot set 8, values_ holds 8 and touched gives back the 5.
  for (const auto& [place, before] : track.touched) state[place].downloads = before;
  const std::uint64_t digest = StateDigest(state);
  // A swap gives up the memory, where clear() would keep the capacity while the builder grows.
  State().swap(state);
  // The payload keeps the newest state's digest alone, so the states before
  // it are given none: each would cost the list's keys.
  Reader changes(AsBytes(track.changes));
  Day day = track.firstDay;
  // Starts at 1 because the first state went in whole; a list with one state has no changes to
  // read.
  for (std::uint32_t s = 1; s < track.states; ++s) {
    day += static_cast<Day>(changes.Varint());
    const auto bytes = changes.Bytes(changes.Varint());
    builder.AddChanges(day, AsText(bytes), s + 1 == track.states ? digest : 0);
  }
  std::string().swap(track.changes);  // the builder has them
  image.AddList(old.name, builder, track.lastDay, stat);
  return true;
}

}  // namespace zolt::history::old
