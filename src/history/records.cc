/*
 * Turns the records of a history file into bytes and back: the file's header, the header before
 * each payload, and the payloads of lists, bulletins and commits, along with the sets of ids that
 * nights hold as runs. Writers and readers mirror each other's order of fields, so a change to one
 * needs the same change in the other. A payload is built first and its record header made from it,
 * as that holds its size and checksum. The readers hold counts against the bytes left before they
 * loop, and refuse entries out of order.
 */
#include "history/records.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace zolt::history {
namespace {

// The largest Day as an unsigned value: a varint held to it can be cast to Day without turning
// negative.
constexpr std::uint32_t kMaxDay = static_cast<std::uint32_t>(std::numeric_limits<Day>::max());

// Bits of a list edit's flags byte.
enum : std::uint8_t { kRemoved = 1, kNamed = 2, kHasHead = 4, kHasStat = 8 };

// The length is a varint here, while the list names in list heads and commit edits have a single
// length byte; the two forms cannot be read by each other's reader.
void PutName(std::string& out, std::string_view name) {
  PutVarint(out, name.size());
  out += name;
}
bool GetName(Reader& in, std::size_t least, std::size_t capacity, std::string& name) {
  const std::uint32_t length = in.Varint();
  if (in.bad() || length < least || length > capacity) return false;
  name = AsText(in.Bytes(length));
  return !in.bad();
}
bool GetDay(Reader& in, Day& day) {
  day = static_cast<Day>(in.VarintUpTo(kMaxDay));
  return !in.bad();
}
bool GetFlag(Reader& in, bool& flag) {
  const std::uint8_t byte = in.Byte();
  flag = byte == 1;
  return !in.bad() && byte <= 1;
}

void PutStat(std::string& out, const ListStat& stat) {
  PutU64(out, stat.size);
  // The signed time goes through its unsigned form, and GetStat's cast brings a negative one back
  // unchanged.
  PutU64(out, static_cast<std::uint64_t>(stat.modified));
  out += static_cast<char>((stat.trusted ? 1 : 0) | (stat.repeats ? 2 : 0));
  PutU64(out, stat.countsDigest);
  PutU64(out, stat.recordsDigest);
}
bool GetStat(Reader& in, ListStat& stat) {
  stat.size = in.U64();
  stat.modified = static_cast<std::int64_t>(in.U64());
  const std::uint8_t flags = in.Byte();
  stat.trusted = (flags & 1) != 0;
  stat.repeats = (flags & 2) != 0;
  stat.countsDigest = in.U64();
  stat.recordsDigest = in.U64();
  // Two flag bits are in use, so a byte above 3 is refused.
  return !in.bad() && flags <= 3;
}

void PutNights(std::string& out, const std::vector<NightRecord>& nights) {
  PutVarint(out, nights.size());
  Day before = 0;
  for (const NightRecord& night : nights) {
    // Days are written as gaps, the first counted from 0: 100, 101, 105 become 100, 1, 4. They
    // must increase, as GetNights refuses a later gap of 0.
    PutVarint(out, static_cast<std::uint32_t>(night.day - before));
    before = night.day;
    out += static_cast<char>(night.jump ? 1 : 0);
    // Each run of ids read: how far it starts past the last one's end, and its length.
    PutVarint(out, night.read.runs().size());
    std::uint32_t end = 0;
    for (const IdSet::Run& run : night.read.runs()) {
      // Runs {2, 3} and {7, 1} are written as 2 3 2 1: the first ends at 5, and 7 is two past
      // that.
      PutVarint(out, run.start - end);
      PutVarint(out, run.length);
      end = run.start + run.length;
    }
  }
}
bool GetNights(Reader& in, std::uint32_t ids, std::vector<NightRecord>& nights) {
  const std::uint32_t count = in.Varint();
  if (in.bad() || count > in.left()) return false;
  Day before = 0;
  for (std::uint32_t n = 0; n < count; ++n) {
    NightRecord night;
    // The limit is what remains up to the largest day, so adding the gap cannot overflow.
    const std::uint32_t gap = in.VarintUpTo(kMaxDay - static_cast<std::uint32_t>(before));
    if (in.bad() || (n > 0 && gap == 0) || !GetFlag(in, night.jump)) return false;
    night.day = before + static_cast<Day>(gap);
    before = night.day;
    const std::uint32_t runs = in.Varint();
    if (in.bad() || runs > in.left()) return false;
    // Kept in 64 bits, so that a start and length near the 32-bit limit cannot wrap round and pass
    // the test against `ids`.
    std::uint64_t end = 0;
    for (std::uint32_t r = 0; r < runs; ++r) {
      const std::uint64_t gapToRun = in.Varint();
      const std::uint64_t start = end + gapToRun;
      const std::uint32_t length = in.Varint();
      // Runs neither touch nor overlap, so that a set has one form.
      if (in.bad() || length == 0 || (r > 0 && gapToRun == 0) || start + length > ids) return false;
      night.read.AppendRun({static_cast<std::uint32_t>(start), length});
      end = start + length;
    }
    nights.push_back(std::move(night));
  }
  return true;
}

}  // namespace

// Needs the ids increasing without repeats, since only the last run is looked at: 3, 4, 5, 9
// become {3, 3} and {9, 1}.
IdSet IdSet::Of(std::span<const std::uint32_t> ids) {
  IdSet set;
  for (const std::uint32_t id : ids) {
    if (!set.runs_.empty() && set.runs_.back().start + set.runs_.back().length == id) {
      ++set.runs_.back().length;
    } else {
      set.runs_.push_back({id, 1});
    }
  }
  return set;
}

bool IdSet::Contains(std::uint32_t id) const {
  auto after = std::upper_bound(runs_.begin(), runs_.end(), id,
                                [](std::uint32_t value, const Run& run) { return value < run.start; });
  if (after == runs_.begin()) return false;
  --after;
  // The run before the first one starting past `id` is the only one that can hold it, and its
  // start is not above `id`, so the subtraction cannot wrap. With runs {3, 3} and {9, 1}, id 6
  // gives 3, which is not below the length 3.
  return id - after->start < after->length;
}

void IdSet::Insert(std::uint32_t id) {
  if (Contains(id)) return;
  IdSet one;
  one.runs_.push_back({id, 1});
  // Merging, rather than placing a run of one, joins it to its neighbours: 6 put between {3, 3}
  // and {7, 2} leaves the single run {3, 6}.
  Merge(one);
}

void IdSet::Erase(std::uint32_t id) {
  std::vector<Run> kept;
  // Taking an id from the middle of a run splits it, which adds one run at most.
  kept.reserve(runs_.size() + 1);
  for (const Run& run : runs_) {
    // The start is compared first, because the unsigned difference would wrap for an id below it.
    if (id < run.start || id - run.start >= run.length) {
      kept.push_back(run);
      continue;
    }
    // What lies before and after the id is kept when not empty: {3, 6} without 5 becomes {3, 2}
    // and {6, 3}.
    if (id > run.start) kept.push_back({run.start, id - run.start});
    if (id - run.start + 1 < run.length) kept.push_back({id + 1, run.length - (id - run.start + 1)});
  }
  runs_ = std::move(kept);
}

void IdSet::Merge(const IdSet& other) {
  std::vector<Run> all;
  all.reserve(runs_.size() + other.runs_.size());
  std::merge(runs_.begin(), runs_.end(), other.runs_.begin(), other.runs_.end(), std::back_inserter(all),
             [](const Run& a, const Run& b) { return a.start < b.start; });
  std::vector<Run> merged;
  for (const Run& run : all) {
    // Runs that merely touch are joined as well as those that overlap, which keeps the one form
    // GetNights asks for.
    if (!merged.empty() && std::uint64_t{merged.back().start} + merged.back().length >= run.start) {
      // The larger end is taken because a run may lie inside the one before: {0, 10} with {2, 3}
      // still ends at 10.
      const std::uint64_t end = std::max<std::uint64_t>(std::uint64_t{merged.back().start} + merged.back().length,
                                                        std::uint64_t{run.start} + run.length);
      merged.back().length = static_cast<std::uint32_t>(end - merged.back().start);
    } else {
      merged.push_back(run);
    }
  }
  runs_ = std::move(merged);
}

std::string FileHeader() {
  std::string header(kMagic);
  PutU32(header, kVersion);
  // The low half of the checksum of the 12 bytes before it, computed before it is appended.
  PutU32(header, static_cast<std::uint32_t>(Checksum(AsBytes(header))));
  return header;
}

std::optional<std::uint32_t> HeaderVersion(std::span<const std::uint8_t> header) {
  if (header.size() < kFileHeaderSize || AsText(header.first(kMagic.size())) != kMagic) return std::nullopt;
  if (GetU32(header.data() + 12) != static_cast<std::uint32_t>(Checksum(header.first(12)))) return std::nullopt;
  // The version is returned whatever it is, once the checksum holds; it is for the caller to
  // compare it with the ones it can read.
  return GetU32(header.data() + 8);
}

std::optional<std::uint32_t> OldHeaderVersion(std::span<const std::uint8_t> header) {
  if (header.size() < kFileHeaderSize || AsText(header.first(kMagic.size())) != kMagic) return std::nullopt;
  const std::uint32_t version = GetU32(header.data() + 8);
  // Old headers hold zero in the four bytes where FileHeader puts its checksum, and that tells the
  // two forms apart.
  if (version < 1 || version > 3 || GetU32(header.data() + 12) != 0) return std::nullopt;
  return version;
}

// Bytes 0 to 3 are the mark, 4 the kind, 5 to 7 zero, 8 to 11 the payload's size, 12 to 19 its
// checksum, and 20 to 23 a checksum of the 20 before. The last lets a header be checked before its
// payload is read.
std::string RecordHeader(Kind kind, std::string_view payload) {
  std::string header(kRecordMark);
  header += static_cast<char>(kind);
  header.append(3, '\0');
  PutU32(header, static_cast<std::uint32_t>(payload.size()));
  PutU64(header, Checksum(AsBytes(payload)));
  PutU32(header, static_cast<std::uint32_t>(Checksum(AsBytes(header))));
  return header;
}

std::optional<RecordHead> ParseRecordHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kRecordHeaderSize || AsText(bytes.first(4)) != kRecordMark) return std::nullopt;
  if (GetU32(bytes.data() + 20) != static_cast<std::uint32_t>(Checksum(bytes.first(20)))) return std::nullopt;
  const std::uint8_t kind = bytes[4];
  if (kind < 1 || kind > 4 || bytes[5] != 0 || bytes[6] != 0 || bytes[7] != 0) return std::nullopt;
  RecordHead head;
  head.kind = static_cast<Kind>(kind);
  head.size = GetU32(bytes.data() + 8);
  head.sum = GetU64(bytes.data() + 12);
  // Refused here, so that no caller sees a size above the limit when it goes on to read the
  // payload.
  if (head.size > kMaxPayload) return std::nullopt;
  return head;
}

// Leaves the reader just past the head, where the states or changes begin, so that the caller can
// go on decoding with it.
bool GetListHead(Reader& in, Kind kind, ListRecordHead& head) {
  head.id = in.Varint();
  const std::size_t length = in.Byte();
  if (in.bad() || length > kNameCapacity) return false;
  head.name = AsText(in.Bytes(length));
  // Set for both kinds, since a whole history has nothing before it and a head may be used again.
  head.previous = 0;
  if (kind == Kind::kListChanges) {
    head.previous = in.U64();
    return GetDay(in, head.day);
  }
  head.states = in.Varint();
  return !in.bad() && head.states > 0 && GetDay(in, head.day);
}

std::string ListChangesPayload(const ListRecordHead& head, std::string_view changes, std::uint64_t digest) {
  std::string payload;
  PutVarint(payload, head.id);
  payload += static_cast<char>(head.name.size());
  payload += head.name;
  PutU64(payload, head.previous);
  PutVarint(payload, static_cast<std::uint32_t>(head.day));
  // The changes go in without a length: they are what lies between the head and the digest.
  payload += changes;
  PutU64(payload, digest);
  return payload;
}

std::string BulletinPayload(const BulletinRecord& bulletin) {
  std::string payload;
  PutName(payload, bulletin.name);
  const ListedBulletin& listed = bulletin.listed;
  PutVarint(payload, static_cast<std::uint32_t>(listed.day));
  PutU64(payload, listed.fingerprint);
  // Bit 2 says that an offset follows instead of the digests. An offset of 0 means the rows are
  // here, which is why DecodeBulletin refuses a 0 behind that bit.
  payload += static_cast<char>((listed.compared ? 1 : 0) | (bulletin.rowsAt != 0 ? 2 : 0));
  if (bulletin.rowsAt != 0) {
    PutU64(payload, bulletin.rowsAt);
  } else {
    PutVarint(payload, listed.rowDigests.size());
    for (const std::uint64_t digest : listed.rowDigests) PutU64(payload, digest);
  }
  // The new rows by their places, each after the one before.
  std::string news;
  std::size_t count = 0;
  std::size_t next = 0;
  for (std::size_t r = 0; r < listed.isNew.size(); ++r) {
    if (!listed.isNew[r]) continue;
    PutVarint(news, r - next);
    next = r + 1;
    ++count;
  }
  PutVarint(payload, count);
  payload += news;
  return payload;
}

std::optional<BulletinRecord> DecodeBulletin(std::span<const std::uint8_t> payload) {
  Reader in(payload);
  BulletinRecord bulletin;
  ListedBulletin& listed = bulletin.listed;
  if (!GetName(in, 1, kConfigurationNameCapacity, bulletin.name) || !GetDay(in, listed.day)) return std::nullopt;
  listed.fingerprint = in.U64();
  const std::uint8_t flags = in.Byte();
  if (in.bad() || flags > 3) return std::nullopt;
  listed.compared = (flags & 1) != 0;
  // Rows named elsewhere are at most as many as the bytes there: the places
  // of new ones are checked against them once they are read.
  std::uint64_t rows = std::numeric_limits<std::uint32_t>::max();
  if ((flags & 2) != 0) {
    bulletin.rowsAt = in.U64();
    if (in.bad() || bulletin.rowsAt == 0) return std::nullopt;
  } else {
    rows = in.Varint();
    // A digest takes eight bytes, so this bounds the resize below by the bytes really there.
    if (in.bad() || rows > in.left() / 8) return std::nullopt;
    listed.rowDigests.resize(static_cast<std::size_t>(rows));
    for (std::uint64_t& digest : listed.rowDigests) digest = in.U64();
  }
  const std::uint32_t news = in.Varint();
  if (in.bad() || news > in.left()) return std::nullopt;
  std::uint64_t next = 0;
  for (std::uint32_t n = 0; n < news; ++n) {
    const std::uint64_t row = next + in.Varint();
    if (in.bad() || row >= rows) return std::nullopt;
    // Flags are added only up to the newest place read. For rows held here the rest are filled in
    // at the end; for rows held elsewhere LastBulletin does it.
    if (listed.isNew.size() <= row) listed.isNew.resize(static_cast<std::size_t>(row) + 1, false);
    listed.isNew[static_cast<std::size_t>(row)] = true;
    next = row + 1;
  }
  if (in.left() != 0) return std::nullopt;
  if (bulletin.rowsAt == 0) listed.isNew.resize(listed.rowDigests.size(), false);
  return bulletin;
}

// `at` is the offset the record will be written at; DecodeCommit refuses the payload anywhere
// else. The lists must come by increasing id and the bulletins by increasing name, or it is
// refused as well.
std::string CommitPayload(const Commit& commit, std::uint64_t at) {
  std::string payload;
  PutVarint(payload, static_cast<std::uint32_t>(commit.day));
  payload += static_cast<char>(commit.full ? 1 : 0);
  PutU64(payload, commit.previous);
  // Written before the nights because their reader needs it as the bound for the ids in their
  // runs.
  PutVarint(payload, commit.nextId);
  PutNights(payload, commit.nights);
  PutVarint(payload, commit.lists.size());
  for (const ListEdit& edit : commit.lists) {
    PutVarint(payload, edit.id);
    const std::uint8_t flags = static_cast<std::uint8_t>((edit.removed ? kRemoved : 0) | (edit.name ? kNamed : 0) |
                                                         (edit.head ? kHasHead : 0) | (edit.stat ? kHasStat : 0));
    payload += static_cast<char>(flags);
    if (edit.name) {
      payload += static_cast<char>(edit.name->size());
      payload += *edit.name;
    }
    if (edit.head) {
      PutU64(payload, edit.head->at);
      PutVarint(payload, edit.head->chainLength);
      PutU64(payload, edit.head->chainBytes);
      PutVarint(payload, static_cast<std::uint32_t>(edit.head->day));
    }
    if (edit.stat) PutStat(payload, *edit.stat);
  }
  PutVarint(payload, commit.bulletins.size());
  for (const BulletinEdit& edit : commit.bulletins) {
    PutName(payload, edit.name);
    PutU64(payload, edit.at);
    PutVarint(payload, edit.size);
    PutVarint(payload, static_cast<std::uint32_t>(edit.day));
  }
  PutU64(payload, at);
  payload += kTrailerMark;
  return payload;
}

namespace {

bool GetListEdit(Reader& in, ListEdit& edit) {
  const std::uint8_t flags = in.Byte();
  // A removal stands alone: with a name, head or stat beside it the edit is refused.
  if (in.bad() || flags > 15 || ((flags & kRemoved) != 0 && flags != kRemoved)) return false;
  edit.removed = (flags & kRemoved) != 0;
  if ((flags & kNamed) != 0) {
    const std::size_t length = in.Byte();
    if (in.bad() || length > kNameCapacity) return false;
    edit.name = std::string(AsText(in.Bytes(length)));
  }
  if ((flags & kHasHead) != 0) {
    ListHead head;
    head.at = in.U64();
    head.chainLength = in.Varint();
    head.chainBytes = in.U64();
    // A head counts at least the record it points to, so a chain of length 0 is refused.
    if (!GetDay(in, head.day) || head.chainLength == 0) return false;
    edit.head = head;
  }
  if ((flags & kHasStat) != 0) {
    ListStat stat;
    if (!GetStat(in, stat)) return false;
    edit.stat = stat;
  }
  return !in.bad();
}

}  // namespace

std::optional<Commit> DecodeCommit(std::span<const std::uint8_t> payload, std::uint64_t at) {
  if (payload.size() < kTrailerSize) return std::nullopt;
  const auto trailer = payload.last(kTrailerSize);
  // The trailer is looked at first, as it has a fixed size at the very end and can be found
  // without decoding the rest.
  if (GetU64(trailer.data()) != at || AsText(trailer.subspan(8)) != kTrailerMark) return std::nullopt;
  Reader in(payload.first(payload.size() - kTrailerSize));
  Commit commit;
  if (!GetDay(in, commit.day) || !GetFlag(in, commit.full)) return std::nullopt;
  commit.previous = in.U64();
  commit.nextId = in.Varint();
  // A commit points back only: the one before it, and the list heads and bulletins it names, must
  // lie at lower offsets than its own.
  if (in.bad() || commit.previous >= at || !GetNights(in, commit.nextId, commit.nights)) return std::nullopt;
  const std::uint32_t lists = in.Varint();
  if (in.bad() || lists > in.left()) return std::nullopt;
  for (std::uint32_t l = 0; l < lists; ++l) {
    ListEdit edit;
    edit.id = in.Varint();
    // The id is checked before the edit is read. Strictly increasing ids mean that a commit edits
    // a list once at most.
    if (in.bad() || edit.id >= commit.nextId || (!commit.lists.empty() && edit.id <= commit.lists.back().id) ||
        !GetListEdit(in, edit) || (edit.head && edit.head->at >= at)) {
      return std::nullopt;
    }
    commit.lists.push_back(std::move(edit));
  }
  const std::uint32_t bulletins = in.Varint();
  if (in.bad() || bulletins > in.left()) return std::nullopt;
  for (std::uint32_t b = 0; b < bulletins; ++b) {
    BulletinEdit edit;
    if (!GetName(in, 1, kConfigurationNameCapacity, edit.name)) return std::nullopt;
    edit.at = in.U64();
    edit.size = in.Varint();
    // An offset of 0 names no record, so its size is not held to anything; otherwise the size must
    // cover a record header at least.
    if (!GetDay(in, edit.day) || edit.at >= at || (edit.at != 0 && edit.size < kRecordHeaderSize) ||
        (!commit.bulletins.empty() && !(commit.bulletins.back().name < edit.name))) {
      return std::nullopt;
    }
    commit.bulletins.push_back(std::move(edit));
  }
  if (in.left() != 0) return std::nullopt;
  return commit;
}

}  // namespace zolt::history
