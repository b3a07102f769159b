/*
 * Keeps the nightly download history as an index file and numbered segment files, each holding
 * encoded blocks of one list apiece, so a list whose digest has not changed costs only an entry in
 * the index. HistoryStore::Read checks the index against its segments. BeginNight, the recording
 * calls, EndNight and Commit then follow in that order: new blocks go into one segment, which is
 * put in place before the index that names it. SnapshotBuilder joins the bases of a list before it
 * is recorded, and remembers where files came from so that rankings can be turned into keys.
 */
#include "ranking/history_store.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "console/coloured_text.h"
#include "console/console.h"
#include "files/file_system.h"
#include "files/replacement_file.h"
#include "ranking/history_bytes.h"

namespace zolt {
namespace {

using namespace history_bytes;

// HistoryStore::Read takes any lower version with the right magic for a history in one file, so
// raising this number also changes which files go down that path.
constexpr std::uint32_t kIndexVersion = 3;
// The file names have two decimal digits for the number, so numbers run from 0 to 99. Vectors
// indexed by segment number are given this size.
constexpr std::uint32_t kSegmentNumbers = 100;
// Tonight's segment and more than this many others make a night write
// every block into its own.
constexpr std::size_t kMostSegments = 8;
// So do segments that hold more than twice what their blocks need, and this.
constexpr std::uint64_t kSlack = std::uint64_t{4} << 20;
// A bulletin is kept while its age is from 0 to this many days, both included.
constexpr int kWeeklyDays = 91;
// DOS's "File access denied", for what cannot be a history.
constexpr int kAccessDenied = 5;

// Writes `bytes` to `file` a little at a time, so that it never holds a
// copy of a large piece.
void WriteInPieces(ReplacementFile& file, std::string_view bytes) {
  // substr shortens the last piece to what is left, and empty `bytes` writes nothing.
  constexpr std::size_t kPiece = 256 * 1024;
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) file.Write(bytes.substr(at, kPiece));
}

// The whole file at `path`, up to kMaxHistorySize and one byte more; false
// when there is none. Anything but a regular file is refused.
bool ReadSmallFile(FileSystem& files, const std::string& path, std::string& bytes) {
  FileInfo info;
  if (const int error = files.GetPathInfo(path, info); error != 0) FailFile(files, error, FileOperation::kOpen, path);
  if (info.kind == FileKind::kMissing) return false;
  if (info.kind != FileKind::kRegular) throw FatalError{kAccessDenied, "opening " + path + ": not a regular file"};
  FileHandle handle = -1;
  if (const int error = files.OpenRead(path, handle); error != 0) FailFile(files, error, FileOperation::kOpen, path);
  // Closes the handle before reporting, so that a failed read does not leave it open.
  auto fail = [&](int error) {
    files.Close(handle);
    FailFile(files, error, FileOperation::kRead, path);
  };
  if (const int error = files.GetHandleInfo(handle, info); error != 0) fail(error);
  // One byte more than the size lets the read that finds the end of the file go without growing
  // the buffer: 1000 bytes get a buffer of 1001, the first read may fill 1000, and the next
  // returns 0.
  bytes.assign(static_cast<std::size_t>(std::min(info.size, kMaxHistorySize)) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    std::size_t got = 0;
    if (filled == bytes.size()) {
      // A full buffer past the limit ends the reading here. The caller sees a size above
      // kMaxHistorySize and reports it as damage.
      if (filled > kMaxHistorySize) break;
      // Reached when the file turns out longer than the size it gave.
      bytes.resize(bytes.size() * 2);
    }
    const std::span<std::uint8_t> room(reinterpret_cast<std::uint8_t*>(bytes.data()) + filled, bytes.size() - filled);
    if (const int error = files.Read(handle, room, got); error != 0) fail(error);
    if (got == 0) break;
    filled += got;
  }
  if (const int error = files.Close(handle); error != 0) FailFile(files, error, FileOperation::kClose, path);
  bytes.resize(filled);
  return true;
}

// Whether `name` is a segment file's, and its number.
std::optional<std::uint32_t> SegmentNumberOf(std::string_view name) {
  constexpr std::string_view kStem = "ZOLT.H";
  // The length must match exactly: "ZOLT.H07" gives 7, while "ZOLT.H7" and "ZOLT.H123" give
  // nothing.
  if (name.size() != kStem.size() + 2 || name.substr(0, kStem.size()) != kStem) return std::nullopt;
  const char tens = name[kStem.size()];
  const char units = name[kStem.size() + 1];
  if (tens < '0' || tens > '9' || units < '0' || units > '9') return std::nullopt;
  return static_cast<std::uint32_t>((tens - '0') * 10 + (units - '0'));
}

// Reads a varint n and n varints, each below `limit` and above the one
// before, into `out`; false when they are not so.
bool GetIncreasing(Reader& in, std::uint32_t limit, std::vector<std::uint32_t>& out) {
  const std::uint32_t count = in.Varint();
  // Rising values below `limit` cannot number more than `limit`, so a larger count is refused
  // before the loop starts.
  if (in.bad() || count > limit) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t value = in.Varint();
    // The value before is taken from the end of `out`, so `out` must be empty when the call is
    // made.
    if (in.bad() || value >= limit || (!out.empty() && value <= out.back())) return false;
    out.push_back(value);
  }
  return true;
}

// The multiplication carries bits only upwards, so the shift brings the high ones back down for
// the next round. Each step can be undone, so from the same `hash` two different words never give
// the same result.
std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) {
  hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
  return hash ^ (hash >> 29);
}

}  // namespace

// 7 gives "ZOLT.H07" and 42 gives "ZOLT.H42". The hundreds are dropped, so a number of 100 or more
// would share a name with a smaller one.
std::string SegmentFileName(std::uint32_t number) {
  std::string name = "ZOLT.H00";
  name[6] = static_cast<char>('0' + number / 10 % 10);
  name[7] = static_cast<char>('0' + number % 10);
  return name;
}

// The state carries over from call to call, so a list added in several parts gives the same value
// as one added whole, as long as the order of its files is the same.
void RecordsDigest::Add(std::span<const SeenFile> files) {
  for (const SeenFile& file : files) {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    // Eight bytes are taken whatever the name's length, so what follows a shorter name in the
    // array counts too and has to be the same each time.
    std::memcpy(&head, file.name, 8);
    std::memcpy(&tail, file.name + 8, 4);
    names_ = Mix(names_, head);
    rest_ = Mix(rest_, tail << 40 | std::uint64_t{file.length} << 32 | file.downloads);
  }
  count_ += files.size();
}

std::uint64_t RecordsDigest::Value() const {
  const std::uint64_t hash = Mix(Mix(names_, rest_), count_);
  // 0 stands for a digest that is not known, and RecordUnchanged refuses it, so a hash that comes
  // out as 0 is given as 1.
  return hash == 0 ? 1 : hash;
}

std::uint64_t DigestOfRecords(std::span<const SeenFile> files) {
  RecordsDigest digest;
  digest.Add(files);
  return digest.Value();
}

// The order of the two counts, so the bases of a list must arrive in the same order each night for
// the result to match. As with RecordsDigest::Value, the result is never 0.
std::uint64_t CombineDigests(std::uint64_t first, std::uint64_t then) {
  const std::uint64_t hash = Mix(Mix(0x434F4D42494E4544ULL, first), then);
  return hash == 0 ? 1 : hash;
}

// Only the pointer is kept, and the destructor closes handles through it, so `files` must outlive
// the store.
HistoryStore::HistoryStore(FileSystem& files) : files_(&files) {}
HistoryStore::HistoryStore(HistoryStore&&) noexcept = default;
HistoryStore& HistoryStore::operator=(HistoryStore&&) noexcept = default;
HistoryStore::~HistoryStore() { CloseSegments(); }

// Clearing the map keeps a second call from closing a handle twice, and makes a later
// ReadBlockBytes open its segment afresh.
void HistoryStore::CloseSegments() {
  for (const auto& [number, handle] : open_) files_->Close(handle);
  open_.clear();
}

// Returns nothing when the index is good, and otherwise the reason it is not. `into` may be partly
// filled by then, so the caller must throw it away.
std::optional<std::string> HistoryStore::DecodeIndex(std::span<const std::uint8_t> bytes, HistoryStore& into) {
  if (bytes.size() < kHeaderSize) return std::string("shorter than its header");
  if (AsText(bytes.first(kMagic.size())) != kMagic) return std::string("not a history of zolt");
  const std::uint32_t version = GetU32(bytes, 8);
  if (version != kIndexVersion) {
    return "of version " + std::to_string(version) + ", not " + std::to_string(kIndexVersion);
  }
  const std::span<const std::uint8_t> body = bytes.subspan(kHeaderSize);
  // The body must have exactly the length given in the header, so bytes missing and bytes added at
  // the end are both refused before the checksum is worked out.
  if (GetU32(bytes, 12) != 0 || GetU64(bytes, 16) != body.size()) return std::string("cut short or run on");
  if (GetU64(bytes, 24) != Checksum(body)) return std::string("its checksum does not match");

  const std::string corrupt = "its contents do not hold together";
  Reader in(body);
  // The varint is unsigned: a value above the largest Day is refused, as the cast could otherwise
  // turn it negative.
  auto day = [&](Day& out) {
    const std::uint32_t value = in.Varint();
    out = static_cast<Day>(value);
    return !in.bad() && value <= static_cast<std::uint32_t>(std::numeric_limits<Day>::max());
  };
  const std::uint32_t dayCount = in.Varint();
  // Each day takes at least one byte, so a count above the bytes left cannot be true. The counts
  // of lists and bulletins are bounded in the same way.
  if (in.bad() || dayCount > in.left()) return corrupt;
  for (std::uint32_t d = 0; d < dayCount; ++d) {
    Day value = 0;
    // Days must rise strictly, since CountsSince takes the last day that fits for the newest.
    if (!day(value) || (!into.days_.empty() && value <= into.days_.back())) return corrupt;
    into.days_.push_back(value);
  }
  // GetIncreasing also leaves the numbers sorted, which the binary search for each entry's segment
  // needs.
  if (!GetIncreasing(in, kSegmentNumbers, into.named_)) return corrupt;
  const std::uint32_t listCount = in.Varint();
  if (in.bad() || listCount > in.left()) return corrupt;
  for (std::uint32_t l = 0; l < listCount; ++l) {
    const std::uint32_t length = in.Varint();
    if (in.bad() || length > kNameCapacity) return corrupt;
    std::string name(AsText(in.Bytes(length)));
    // Names must rise strictly, the order in which EncodeIndex walks the map. That also rules out
    // duplicates, so the emplace below always inserts.
    if (in.bad() || (!into.entries_.empty() && !(into.entries_.rbegin()->first < name))) return corrupt;
    Entry entry;
    const std::uint32_t segment = in.Varint();
    entry.at = in.Varint();
    entry.size = in.Varint();
    const auto digest = in.Bytes(8);
    const auto repeats = in.Bytes(1);
    // bad() comes first, as `repeats` may be looked at only when its byte was there. day() comes
    // last and reads the next varint, so its place in this condition is part of the file's layout.
    if (in.bad() || repeats[0] > 1 || !std::binary_search(into.named_.begin(), into.named_.end(), segment) ||
        entry.size < kHeaderSize || entry.at + entry.size > kMaxHistorySize || !day(entry.changed)) {
      return corrupt;
    }
    entry.segment = static_cast<std::int32_t>(segment);
    entry.digest = GetU64(digest, 0);
    entry.repeats = repeats[0] == 1;
    // The indexes are held below dayCount here, so other methods can use them on days_ without a
    // test.
    if (!GetIncreasing(in, dayCount, entry.read)) return corrupt;
    into.entries_.emplace(std::move(name), std::move(entry));
  }
  const std::uint32_t bulletinCount = in.Varint();
  if (in.bad() || bulletinCount > in.left()) return corrupt;
  for (std::uint32_t b = 0; b < bulletinCount; ++b) {
    const std::uint32_t length = in.Varint();
    std::string name(AsText(in.Bytes(length)));
    if (in.bad() || length == 0 || length > kConfigurationNameCapacity ||
        (!into.bulletins_.empty() && !(into.bulletins_.rbegin()->first < name))) {
      return corrupt;
    }
    ListedBulletin listed;
    const auto fingerprint = in.Bytes(8);
    const auto compared = in.Bytes(1);
    if (in.bad() || !day(listed.day) || compared[0] > 1) return corrupt;
    listed.fingerprint = GetU64(fingerprint, 0);
    listed.compared = compared[0] == 1;
    const std::uint32_t rows = in.Varint();
    // A row is eight bytes of digest and one flag. Dividing avoids a product that could overflow:
    // 20 bytes left allow two rows. It also means that Bytes(9) cannot run out in the loop.
    if (in.bad() || rows > in.left() / 9) return corrupt;
    for (std::uint32_t r = 0; r < rows; ++r) {
      const auto row = in.Bytes(9);
      if (row[8] > 1) return corrupt;
      listed.rowDigests.push_back(GetU64(row, 0));
      listed.isNew.push_back(row[8] == 1);
    }
    into.bulletins_.emplace(std::move(name), std::move(listed));
  }
  // Bytes left over mean that the counts and the contents disagree, even though the checksum
  // matched.
  if (in.left() != 0) return corrupt;
  return std::nullopt;
}

// Writes the fields in the order in which DecodeIndex reads them, so the two must change together,
// and kIndexVersion with them.
std::string HistoryStore::EncodeIndex() const {
  std::string body;
  PutVarint(body, static_cast<std::uint32_t>(days_.size()));
  for (const Day day : days_) PutVarint(body, static_cast<std::uint32_t>(day));
  std::vector<std::uint32_t> segments;
  // The segments come from the entries and not from named_, so one that no block uses any more
  // drops out of the index. Every entry must have a segment by now, as -1 would be cast to a huge
  // number; Commit removes those without one first.
  for (const auto& [name, entry] : entries_) segments.push_back(static_cast<std::uint32_t>(entry.segment));
  std::sort(segments.begin(), segments.end());
  segments.erase(std::unique(segments.begin(), segments.end()), segments.end());
  PutVarint(body, static_cast<std::uint32_t>(segments.size()));
  for (const std::uint32_t number : segments) PutVarint(body, number);
  PutVarint(body, static_cast<std::uint32_t>(entries_.size()));
  for (const auto& [name, entry] : entries_) {
    PutVarint(body, static_cast<std::uint32_t>(name.size()));
    body += name;
    PutVarint(body, static_cast<std::uint32_t>(entry.segment));
    PutVarint(body, static_cast<std::uint32_t>(entry.at));
    PutVarint(body, static_cast<std::uint32_t>(entry.size));
    PutU64(body, entry.digest);
    body += static_cast<char>(entry.repeats ? 1 : 0);
    PutVarint(body, static_cast<std::uint32_t>(entry.changed));
    PutVarint(body, static_cast<std::uint32_t>(entry.read.size()));
    for (const std::uint32_t index : entry.read) PutVarint(body, index);
  }
  PutVarint(body, static_cast<std::uint32_t>(bulletins_.size()));
  for (const auto& [name, listed] : bulletins_) {
    PutVarint(body, static_cast<std::uint32_t>(name.size()));
    body += name;
    PutU64(body, listed.fingerprint);
    body += static_cast<char>(listed.compared ? 1 : 0);
    PutVarint(body, static_cast<std::uint32_t>(listed.day));
    PutVarint(body, static_cast<std::uint32_t>(listed.rowDigests.size()));
    for (std::size_t r = 0; r < listed.rowDigests.size(); ++r) {
      PutU64(body, listed.rowDigests[r]);
      body += static_cast<char>(listed.isNew[r] ? 1 : 0);
    }
  }
  return Header(kIndexVersion, body.size(), Checksum(AsBytes(body))) + body;
}

// A missing index gives an empty store and leaves `damage` empty. With `damage` set, the store
// returned is empty too.
HistoryStore HistoryStore::Read(FileSystem& files, std::string& damage) {
  damage.clear();
  HistoryStore store(files);
  std::string bytes;
  if (!ReadSmallFile(files, std::string(kHistoryFileName), bytes)) return store;
  if (bytes.size() > kMaxHistorySize) {
    damage = "larger than a history can be";
    return store;
  }
  const std::span<const std::uint8_t> view = AsBytes(bytes);
  if (bytes.size() >= kHeaderSize && AsText(view.first(kMagic.size())) == kMagic && GetU32(view, 8) < kIndexVersion) {
    // A history of one file: each list's block made from it, to be
    // written out with tonight's.
    auto decoded = History::DecodeTaking(std::move(bytes));
    if (auto* reason = std::get_if<std::string>(&decoded)) {
      damage = std::move(*reason);
      return store;
    }
    const History& whole = std::get<History>(decoded);
    store.days_ = whole.Days();
    const std::vector<History> alone = whole.EachListAlone();
    for (std::size_t l = 0; l < alone.size(); ++l) {
      Entry entry;
      entry.read = whole.SnapshotsReading(whole.lists()[l]);
      // A list that no kept snapshot reads is left out, as its block would serve no day.
      if (entry.read.empty()) continue;
      entry.changed = alone[l].Days().back();
      // The block waits in memory: the entry has no segment until RecordList or EndNight writes it
      // into tonight's.
      entry.pending = alone[l].Encode();
      store.entries_.emplace(whole.lists()[l], std::move(entry));
    }
    for (const auto& [name, listed] : whole.Bulletins()) store.RecordBulletin(name, listed);
    return store;
  }
  if (auto reason = DecodeIndex(view, store)) {
    damage = std::move(*reason);
    // A fresh store, as DecodeIndex may have filled the other one in part.
    return HistoryStore(files);
  }
  // Every segment named must be there, holding every block it is named for.
  std::map<std::uint32_t, std::uint64_t> needed;
  for (const auto& [name, entry] : store.entries_) {
    std::uint64_t& end = needed[static_cast<std::uint32_t>(entry.segment)];
    // The furthest end of any block in the segment: blocks of 500 bytes at 0 and 300 at 500 need
    // 800, so a file of 700 is cut short.
    end = std::max(end, entry.at + entry.size);
  }
  for (const std::uint32_t number : store.named_) {
    const std::string path = SegmentFileName(number);
    FileInfo info;
    if (const int error = files.GetPathInfo(path, info); error != 0) FailFile(files, error, FileOperation::kOpen, path);
    if (info.kind != FileKind::kRegular) {
      damage = path + (info.kind == FileKind::kMissing ? " is missing" : " is not a file");
      return HistoryStore(files);
    }
    // A named segment without entries gets 0 from the map, so any size will do for it. A file
    // longer than needed passes as well.
    if (info.size < needed[number]) {
      damage = path + " is cut short";
      return HistoryStore(files);
    }
    // The whole size is kept, with the bytes that no block uses, so that EndNight can weigh it
    // against what is live.
    store.segmentSizes_[number] = info.size;
  }
  return store;
}

// Returns false only when the segment ends before the block does; errors of the file system go to
// FailFile.
bool HistoryStore::ReadBlockBytes(const Entry& entry, std::string& bytes) {
  const auto number = static_cast<std::uint32_t>(entry.segment);
  const std::string path = SegmentFileName(number);
  auto open = open_.find(number);
  if (open == open_.end()) {
    FileHandle handle = -1;
    if (const int error = files_->OpenRead(path, handle); error != 0) {
      FailFile(*files_, error, FileOperation::kOpen, path);
    }
    // The handle stays open for the segment's other blocks until CloseSegments. Reads give their
    // own offset, so the blocks can be asked for in any order.
    open = open_.emplace(number, handle).first;
  }
  bytes.assign(static_cast<std::size_t>(entry.size), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    std::size_t got = 0;
    const std::span<std::uint8_t> room(reinterpret_cast<std::uint8_t*>(bytes.data()) + filled, bytes.size() - filled);
    if (const int error = files_->ReadAt(open->second, entry.at + filled, room, got); error != 0) {
      FailFile(*files_, error, FileOperation::kRead, path);
    }
    if (got == 0) return false;
    filled += got;
  }
  return true;
}

// Nothing comes back in two cases: the entry has no block, which is no damage, or its block is
// bad, which is noted and empties the entry. A caller must therefore not rely on what it read from
// `entry` before a failed call.
std::optional<History> HistoryStore::Block(const std::string& name, Entry& entry) {
  if (entry.segment < 0 && entry.pending.empty()) return std::nullopt;
  std::string bytes;
  std::string reason;
  const std::string where = entry.pending.empty() ? SegmentFileName(static_cast<std::uint32_t>(entry.segment))
                                                  : std::string(kHistoryFileName);
  if (!entry.pending.empty()) {
    // A copy, since decoding takes the bytes and EndNight may still have to write the pending
    // ones.
    bytes = entry.pending;
  } else if (!ReadBlockBytes(entry, bytes)) {
    reason = "cut short";
  }
  if (reason.empty()) {
    auto decoded = History::DecodeTaking(std::move(bytes));
    if (auto* why = std::get_if<std::string>(&decoded)) {
      reason = std::move(*why);
    } else if (History& block = std::get<History>(decoded);
               block.lists() != std::vector<std::string>{name} || block.snapshots() == 0) {
      // The bytes decoded, but they hold some other list or no snapshot at all, so using them
      // would give this list wrong counts.
      reason = "a block of another list";
    } else {
      return std::move(block);
    }
  }
  NoteDamage(where, name, reason, entry);
  return std::nullopt;
}

void HistoryStore::NoteDamage(std::string_view where, std::string_view listName, std::string_view reason,
                              Entry& entry) {
  damage_.push_back(std::string(where) + " (list " + (listName.empty() ? "\"\"" : std::string(listName)) + ": " +
                    std::string(reason) + ")");
  // The entry stays in the map but forgets its block, its days and its digest. RecordList can
  // start it again tonight; otherwise EndNight or Commit removes it.
  entry = Entry{};
}

bool HistoryStore::InTonightsSegment(const Entry& entry) const {
  // segment_ is tested first because segmentNumber_ keeps its last value after the segment is
  // done.
  return segment_ && entry.segment == static_cast<std::int32_t>(segmentNumber_);
}

// Leaves the list empty, so each piece of damage is told once.
std::vector<std::string> HistoryStore::TakeDamage() { return std::exchange(damage_, {}); }

// Finds, for each list, the newest day it was read that is at least `days` before `today`: with
// today 1000, 7 days and reads on 985, 992 and 995, the cutoff is 993 and the day is 992. Lists
// with no such day are left out. The loader in the result holds `this`, so the store must stay
// where it is while the result is in use.
History::Since HistoryStore::CountsSince(Day today, int days) {
  const std::int64_t cutoff = std::int64_t{today} - days;
  History::Since since;
  for (const auto& [name, entry] : entries_) {
    std::optional<Day> newest;
    for (const std::uint32_t index : entry.read) {
      // The indexes rise and so do the days, so the last one to pass is the newest.
      if (days_[index] <= cutoff) newest = days_[index];
    }
    if (!newest) continue;
    since.lists.push_back(name);
    since.counts.push_back({{}, {}, *newest});
  }
  // Each list's block is read when the scan comes to the list, so that a
  // hot run holds one list's counts at a time.
  since.load = [this](std::string_view listName, Day day, std::vector<SeenFile>& keys,
                      std::vector<std::uint32_t>& values) {
    const auto found = entries_.find(listName);
    // A list recorded tonight already has its block where it cannot be read yet.
    if (found == entries_.end() || found->second.tonight) return false;
    // A damaged block empties the entry here, and the damage waits for TakeDamage.
    const std::optional<History> block = Block(found->first, found->second);
    if (!block) return false;
    // The block's snapshot that holds the list's counts on that day.
    const History::Since one = block->CountsSince(day, 0);
    const ListCounts* counts = one.Find(listName);
    keys.clear();
    values.clear();
    // With no counts for that day the vectors stay empty, and the load still counts as done.
    if (counts != nullptr) {
      keys.assign(counts->keys.begin(), counts->keys.end());
      values.assign(counts->counts.begin(), counts->counts.end());
    }
    return true;
  };
  return since;
}

// Answers in the order of `keys`, with one count for each day in days_, or an empty vector where
// the list or the file is not known. Keys are grouped by list first, so that each block is read
// and decoded once.
std::vector<std::vector<std::uint32_t>> HistoryStore::CountsOfEach(std::span<const FileKey> keys) {
  std::vector<std::vector<std::uint32_t>> counts(keys.size());
  std::map<std::string_view, std::vector<std::size_t>> byList;
  for (std::size_t i = 0; i < keys.size(); ++i) byList[keys[i].listName].push_back(i);
  for (const auto& [listName, slots] : byList) {
    const auto found = entries_.find(listName);
    if (found == entries_.end()) continue;
    Entry& entry = found->second;
    const std::optional<History> block = Block(found->first, entry);
    if (!block) continue;
    std::vector<FileKey> wanted;
    wanted.reserve(slots.size());
    for (const std::size_t slot : slots) wanted.push_back(keys[slot]);
    const std::vector<std::vector<std::uint32_t>> blockCounts = block->CountsOfEach(wanted);
    const std::vector<Day> blockDays = block->Days();
    for (std::size_t w = 0; w < slots.size(); ++w) {
      if (blockCounts[w].empty()) continue;
      std::vector<std::uint32_t>& out = counts[slots[w]];
      // Days on which the list was not read stay 0.
      out.assign(days_.size(), 0);
      for (const std::uint32_t index : entry.read) {
        // The newest block snapshot not after the day.
        const auto after = std::upper_bound(blockDays.begin(), blockDays.end(), days_[index]);
        if (after == blockDays.begin()) continue;
        // With block snapshots on days 10 and 20, a read on day 15 finds 20 as the first day after
        // it and steps back to the snapshot of day 10. A read on day 20 uses the one of day 20.
        out[index] = blockCounts[w][static_cast<std::size_t>(after - blockDays.begin() - 1)];
      }
    }
  }
  return counts;
}

// The pointer leads into the map, so it holds until BeginNight drops the bulletin or the store
// goes; recording the same name again changes what it points to.
const ListedBulletin* HistoryStore::BulletinOf(std::string_view name) const {
  const auto found = bulletins_.find(name);
  return found == bulletins_.end() ? nullptr : &found->second;
}

void HistoryStore::RecordBulletin(std::string_view name, ListedBulletin bulletin) {
  if (bulletin.rowDigests.empty()) {
    for (const FileKey& row : bulletin.rows) bulletin.rowDigests.push_back(KeyDigest(row));
  }
  // Swapping with an empty vector gives the memory back, which clear() need not do. From here on
  // only the digests stand for the rows.
  std::vector<FileKey>().swap(bulletin.rows);
  // EncodeIndex walks both vectors with one index, so they must be equally long. Rows without a
  // flag count as not new.
  bulletin.isNew.resize(bulletin.rowDigests.size(), false);
  bulletins_.insert_or_assign(std::string(name), std::move(bulletin));
}

// Drops the days no longer kept, adds today's, and renumbers the indexes each entry holds into
// days_. It must come before any recording of the night, since both recording calls use tonight_
// and take the last day for today.
void HistoryStore::BeginNight(Day today) {
  tonight_ = today;
  const std::vector<bool> kept = History::Kept(days_, today);
  std::vector<std::int64_t> newIndex(days_.size(), -1);
  std::vector<Day> days;
  for (std::size_t d = 0; d < days_.size(); ++d) {
    if (!kept[d]) continue;
    // With the third of four days dropped, the old indexes 0, 1, 2, 3 become 0, 1, -1, 2, so an
    // entry that read 1, 2 and 3 now reads 1 and 2.
    newIndex[d] = static_cast<std::int64_t>(days.size());
    days.push_back(days_[d]);
  }
  days.push_back(today);
  for (auto& [name, entry] : entries_) {
    std::vector<std::uint32_t> read;
    for (const std::uint32_t index : entry.read) {
      if (newIndex[index] >= 0) read.push_back(static_cast<std::uint32_t>(newIndex[index]));
    }
    entry.read = std::move(read);
  }
  days_ = std::move(days);
  std::erase_if(bulletins_, [today](const auto& listed) {
    // Worked out in 64 bits so that the difference cannot overflow. A negative age is a bulletin
    // dated after today, which goes too.
    const std::int64_t age = std::int64_t{today} - listed.second.day;
    return age < 0 || age > kWeeklyDays;
  });
}

// Marks the list as read today without its files. On false nothing has changed, and the list has
// to be recorded with its files instead.
bool HistoryStore::RecordUnchanged(std::string_view listName, std::uint64_t digest) {
  const auto found = entries_.find(listName);
  if (failure_ || found == entries_.end()) return false;
  Entry& entry = found->second;
  const bool held = entry.segment >= 0 || !entry.pending.empty();
  // A list with repeated names is refused because AddUnchangedBase has no ordinals to keep for
  // them. A block changed after today is refused because its last snapshot would not be the one
  // that today's index finds.
  if (digest == 0 || entry.tonight || !held || entry.repeats || entry.digest != digest || entry.changed > *tonight_)
    return false;
  entry.read.push_back(static_cast<std::uint32_t>(days_.size() - 1));
  entry.tonight = true;
  return true;
}

// Records the list once a night; a second call for the same name does nothing. BeginNight must
// have run, as tonight_ is read without a test.
void HistoryStore::RecordList(std::string_view listName, const std::vector<SeenFile>& files, std::uint64_t digest) {
  if (failure_) return;
  const Day today = *tonight_;
  const auto todayIndex = static_cast<std::uint32_t>(days_.size() - 1);
  auto found = entries_.find(listName);
  if (found == entries_.end()) found = entries_.emplace(std::string(listName), Entry{}).first;
  Entry& entry = found->second;
  if (entry.tonight) return;
  try {
    const bool held = entry.segment >= 0 || !entry.pending.empty();
    if (held && digest != 0 && entry.digest == digest && entry.changed <= today) {
      // As the block's last snapshot: nothing to write.
      entry.read.push_back(todayIndex);
      entry.tonight = true;
      return;
    }
    std::optional<History> block = Block(found->first, entry);
    // A new list, or one whose block was damaged, starts from an empty history.
    if (!block) block.emplace();
    // The block's snapshots that some snapshot kept still reads: the newest
    // not after each such day.
    const std::vector<Day> blockDays = block->Days();
    std::vector<bool> kept(blockDays.size(), false);
    for (std::size_t b = 0; b < blockDays.size(); ++b) {
      // A snapshot of today or later is never kept, so today's counts become the block's last.
      if (blockDays[b] >= today) continue;
      const Day next = b + 1 < blockDays.size() ? blockDays[b + 1] : std::numeric_limits<Day>::max();
      for (const std::uint32_t index : entry.read) {
        // With block days 10, 20 and 30, reads on 12 and 31, and today 40, day 10 serves the read
        // on 12 and day 30 the one on 31. Nothing reads day 20, so it is dropped.
        if (days_[index] >= blockDays[b] && days_[index] < next && days_[index] < today) kept[b] = true;
      }
    }
    block->AddKeeping(today, {{found->first, files}}, kept);
    // Written before the digest, the day and the read index are set, so a failed write does not
    // leave them describing a block that is not there.
    WriteBlock(entry, block->Encode());
    entry.digest = digest;
    entry.repeats = std::any_of(files.begin(), files.end(), [](const SeenFile& file) { return file.ordinal > 0; });
    entry.changed = today;
    entry.read.push_back(todayIndex);
    entry.tonight = true;
  } catch (const FatalError& failure) {
    // The failure is held, not thrown, so recording calls made after it do nothing until EndNight
    // or Commit throws it.
    failure_ = failure;
  }
}

std::uint32_t HistoryStore::FreeSegmentNumber() {
  std::vector<std::string> names;
  std::vector<bool> taken(kSegmentNumbers, false);
  // The index on disk still names these segments until Commit replaces it. Writing over one would
  // spoil the old history if the run ended before then.
  for (const std::uint32_t number : named_) taken[number] = true;
  for (const auto& [name, entry] : entries_) {
    if (entry.segment >= 0) taken[static_cast<std::size_t>(entry.segment)] = true;
  }
  std::vector<bool> present(kSegmentNumbers, false);
  // When the directory cannot be listed, no file counts as present and the lowest number not taken
  // is used.
  if (files_->List(".", names) == 0) {
    for (const std::string& name : names) {
      if (const auto number = SegmentNumberOf(name)) present[*number] = true;
    }
  }
  for (std::uint32_t n = 0; n < kSegmentNumbers; ++n) {
    // With 0 and 1 taken and an unnamed ZOLT.H02 lying about, this gives 3.
    if (!taken[n] && !present[n]) return n;
  }
  // Every free number has a file no index names: one left by a run that
  // died, which may go.
  for (std::uint32_t n = 0; n < kSegmentNumbers; ++n) {
    if (!taken[n]) return n;
  }
  throw FatalError{kAccessDenied, "writing the history: no segment file name is free"};
}

// Appends the block to tonight's segment, which is begun by the first block of the night, so a
// night that writes no block makes no segment. The entry is changed only after the write has gone
// through.
void HistoryStore::WriteBlock(Entry& entry, std::string_view block) {
  if (!segment_) {
    segmentNumber_ = FreeSegmentNumber();
    segment_ = std::make_unique<ReplacementFile>(*files_, SegmentFileName(segmentNumber_));
    segmentSize_ = 0;
  }
  // Tested before writing, as DecodeIndex refuses a block that ends beyond this limit.
  if (segmentSize_ + block.size() > kMaxHistorySize) {
    throw FatalError{kAccessDenied, "writing " + SegmentFileName(segmentNumber_) + ": larger than a history can be"};
  }
  WriteInPieces(*segment_, block);
  entry.segment = static_cast<std::int32_t>(segmentNumber_);
  // The block begins where the segment ended before it, so the size is added only after this.
  entry.at = segmentSize_;
  entry.size = block.size();
  entry.pending.clear();
  segmentSize_ += block.size();
}

// Puts every block of the night where the index can name it, and decides whether the old segments
// are worth keeping. Commit must follow, since until then the index on disk still describes the
// history before tonight.
void HistoryStore::EndNight() {
  if (failure_) throw *failure_;
  // Lists that no snapshot reads any more go.
  std::erase_if(entries_, [](const auto& named) { return named.second.read.empty(); });
  // Blocks of a history of one file go into tonight's segment.
  for (auto& [name, entry] : entries_) {
    // The exchange takes the bytes out of the entry, and the temporary lives until WriteBlock
    // returns, so each list's memory is freed before the next one is written.
    if (!entry.pending.empty()) WriteBlock(entry, std::exchange(entry.pending, {}));
  }
  std::map<std::uint32_t, std::uint64_t> live;  // by segment, of the others than tonight's
  for (const auto& [name, entry] : entries_) {
    if (entry.segment >= 0 && !InTonightsSegment(entry)) {
      live[static_cast<std::uint32_t>(entry.segment)] += entry.size;
    }
  }
  std::uint64_t liveBytes = 0;
  std::uint64_t heldBytes = 0;
  for (const auto& [number, bytes] : live) {
    liveBytes += bytes;
    // A segment whose size is not known counts as holding only its live blocks, and so adds no
    // slack.
    heldBytes += segmentSizes_.count(number) != 0 ? segmentSizes_[number] : bytes;
  }
  // Tonight's segment is one of those counted: beside it seven others may stand, and an eighth
  // makes the blocks be gathered.
  const std::size_t segments = live.size() + (segment_ ? 1 : 0);
  // Blocks that need 3 MiB in segments that hold 11 are gathered, as 11 is more than 2 * 3 + 4; at
  // 10 they would stay. With no live block outside tonight's segment there is nothing to move.
  if (!live.empty() && (segments > kMostSegments || heldBytes > 2 * liveBytes + kSlack)) {
    // Every block into tonight's segment, in the order of their names.
    std::string bytes;
    for (auto& [name, entry] : entries_) {
      if (entry.segment < 0 || InTonightsSegment(entry)) continue;
      // The bytes are copied without decoding, so only a short block is noticed here; other damage
      // shows when Block decodes it.
      if (!ReadBlockBytes(entry, bytes)) {
        NoteDamage(SegmentFileName(static_cast<std::uint32_t>(entry.segment)), name, "cut short", entry);
        continue;
      }
      WriteBlock(entry, bytes);
    }
    std::erase_if(entries_, [](const auto& named) { return named.second.segment < 0; });
    // Tells Commit to look for segment files that no index names.
    compacted_ = true;
  }
  if (segment_) {
    // In place before Commit writes the index, so an index on disk never names a segment still to
    // come. If the run ends between the two, the old index and its segments are still whole.
    segment_->Commit();
    segmentSizes_[segmentNumber_] = segmentSize_;
    segment_.reset();
  }
  // The blocks written tonight can be read from now on, so the loader from CountsSince no longer
  // has to turn these lists away.
  for (auto& [name, entry] : entries_) entry.tonight = false;
}

// EndNight must have run first: an entry whose block is still pending has no segment, and would be
// dropped here with its history.
void HistoryStore::Commit() {
  if (failure_) throw *failure_;
  // Lists whose block was found damaged since tonight's went in place.
  std::erase_if(entries_, [](const auto& named) { return named.second.segment < 0; });
  {
    ReplacementFile file(*files_, std::string(kHistoryFileName));
    WriteInPieces(file, EncodeIndex());
    // From here the new index counts, and only now may the segments that just the old one named be
    // removed.
    file.Commit();
  }
  // Old segments may still be open from reading their blocks, and some systems do not remove an
  // open file.
  CloseSegments();
  std::vector<bool> named(kSegmentNumbers, false);
  for (const auto& [name, entry] : entries_) named[static_cast<std::size_t>(entry.segment)] = true;
  // The segments the old index named that this one does not; after a night
  // that wrote every block again, or one that began with no segment named
  // (a first night, or one after a damaged history), any other segment file
  // too (left by runs that died before their index was in place, or by the
  // damaged history).
  std::vector<std::uint32_t> gone;
  for (const std::uint32_t number : named_) {
    if (!named[number]) gone.push_back(number);
  }
  std::vector<std::string> names;
  if ((compacted_ || named_.empty()) && files_->List(".", names) == 0) {
    for (const std::string& name : names) {
      const auto number = SegmentNumberOf(name);
      // A number found through the old index is already in the list, so it is not added and
      // removed twice.
      if (number && !named[*number] && std::find(gone.begin(), gone.end(), *number) == gone.end()) {
        gone.push_back(*number);
      }
    }
  }
  // A segment that cannot be removed now only takes room until a later
  // night removes it.
  for (const std::uint32_t number : gone) (void)files_->Remove(SegmentFileName(number));
  // Brought into line with the index just written, in rising order, so that the next night
  // protects the right segments.
  named_.clear();
  for (std::uint32_t n = 0; n < kSegmentNumbers; ++n) {
    if (named[n]) named_.push_back(n);
  }
  compacted_ = false;
  // Another BeginNight has to come before anything more is recorded.
  tonight_.reset();
}

SnapshotBuilder::SnapshotBuilder(HistoryStore& store) : store_(&store) {}

// Counts only the names that come more than once: "A", "B", "A" gives 2 for "A" and nothing for
// "B", which AddBase then records as soon as it arrives. It must be called before the bases are
// added.
void SnapshotBuilder::ExpectBases(std::vector<std::string> listNames) {
  // One base's origins for each name, made at once: growing by doubling
  // would hold the old copy beside the new at the end of the scan, when the
  // table is fullest.
  origins_.reserve(listNames.size());
  std::sort(listNames.begin(), listNames.end());
  expected_.clear();
  for (std::size_t i = 0; i < listNames.size();) {
    std::size_t j = i + 1;
    while (j < listNames.size() && listNames[j] == listNames[i]) ++j;
    // The name is moved out only after its run has been counted, and the loop goes on past it, so
    // no emptied string is compared.
    if (j - i > 1) expected_.emplace(std::move(listNames[i]), static_cast<std::uint32_t>(j - i));
    i = j;
  }
}

void SnapshotBuilder::Record(std::string_view listName, const std::vector<SeenFile>& files, std::uint64_t digest) {
  // Without a store nothing is recorded, but AddBase still keeps the origins that KeyOf and
  // DigestOf need.
  if (store_ != nullptr) store_->RecordList(listName, files, digest);
}

bool SnapshotBuilder::AddUnchangedBase(std::string_view listName, std::uint32_t base, std::uint64_t digest) {
  // RecordUnchanged stands last because it changes the store, so it must not run for a list of
  // several bases, whose digest has to be put together from all of them.
  if (store_ == nullptr || expected_.contains(listName) || !store_->RecordUnchanged(listName, digest)) return false;
  Origins& origins = OriginsAt(base);
  origins.listName = std::string(listName);
  // An empty table means ordinal 0 for every file, which holds because RecordUnchanged refuses
  // lists with repeated names.
  origins.ordinals.clear();
  return true;
}

void SnapshotBuilder::AddBase(std::string_view listName, std::vector<SeenFile> files, std::uint32_t base,
                              std::span<const std::uint32_t> places, bool record, std::uint64_t digest) {
  // A base that is not to be recorded keeps its own ordinals, as if no other base of the list had
  // come.
  const auto waiting = record ? waiting_.find(listName) : waiting_.end();
  if (waiting != waiting_.end()) {
    // Each name's ordinals go on from those the list has already.
    const std::vector<SeenFile>& held = waiting->second.files;
    for (SeenFile& file : files) {
      // Finds the last held file of the same name, which relies on the files having been sorted
      // when the base before was added.
      const auto after = std::upper_bound(held.begin(), held.end(), file.view(),
                                          [](std::string_view name, const SeenFile& a) { return name < a.view(); });
      // If the list already has a name with ordinals 0 and 1, a new file of that name with ordinal
      // 0 gets 0 + 1 + 1 = 2.
      if (after != held.begin() && (after - 1)->view() == file.view()) file.ordinal += (after - 1)->ordinal + 1;
    }
  }
  // Each place belongs to the file at the same index. When the two lengths differ, no origins are
  // kept and the base stays as it was.
  if (places.size() == files.size() && !files.empty()) {
    Origins& origins = OriginsAt(base);
    origins.listName = std::string(listName);
    origins.ordinals.clear();
    for (std::size_t i = 0; i < files.size(); ++i) {
      // Only ordinals other than 0 are stored; OriginsOf takes a place that is not found for 0.
      if (files[i].ordinal != 0) origins.ordinals.emplace_back(places[i], files[i].ordinal);
    }
    // OriginsOf searches by place and needs this order, which the files, in an order of their own,
    // need not have.
    std::sort(origins.ordinals.begin(), origins.ordinals.end());
  }
  if (!record) return;
  const auto expected = expected_.find(listName);
  if (expected == expected_.end()) {
    Record(listName, files, digest);
    return;
  }
  Waiting& held = waiting_[std::string(listName)];
  held.files.insert(held.files.end(), files.begin(), files.end());
  std::sort(held.files.begin(), held.files.end());
  // A base's digest not known makes the list's not known.
  held.digest = held.bases == 0 ? digest : held.digest == 0 || digest == 0 ? 0 : CombineDigests(held.digest, digest);
  // Counted apart from the digest, as a held digest of 0 could not tell a first base from one
  // whose digest is not known.
  ++held.bases;
  // The last base expected sets off the recording, with the files of all of them sorted together.
  if (--expected->second > 0) return;
  Record(listName, held.files, held.digest);
  waiting_.erase(waiting_.find(listName));
  expected_.erase(expected);
}

// Records the lists still waiting for a base with the files that did come. It belongs after the
// last AddBase and before the store's EndNight.
void SnapshotBuilder::Finish() {
  for (const auto& [name, held] : waiting_) Record(name, held.files, held.digest);
  waiting_.clear();
  expected_.clear();
}

// Growing may move the table, so neither this reference nor a pointer from OriginsOf may be used
// after the next call. Elements made only to fill a gap keep `known` unset: base 5 in a table of 3
// grows it to 6, and 3 and 4 stay unknown.
SnapshotBuilder::Origins& SnapshotBuilder::OriginsAt(std::uint32_t base) {
  if (base >= origins_.size()) origins_.resize(std::size_t{base} + 1);
  Origins& origins = origins_[base];
  origins.known = true;
  return origins;
}

const SnapshotBuilder::Origins* SnapshotBuilder::OriginsOf(FileOrigin origin, std::uint32_t& ordinal) const {
  ordinal = 0;
  if (origin.base >= origins_.size() || !origins_[origin.base].known) return nullptr;
  const Origins& origins = origins_[origin.base];
  const auto& ordinals = origins.ordinals;
  const auto at =
      std::lower_bound(ordinals.begin(), ordinals.end(), std::pair<std::uint32_t, std::uint32_t>(origin.place, 0));
  if (at != ordinals.end() && at->first == origin.place) ordinal = at->second;
  return &origins;
}

std::uint64_t SnapshotBuilder::DigestOf(FileOrigin origin, std::string_view fileName) const {
  std::uint32_t ordinal = 0;
  const Origins* origins = OriginsOf(origin, ordinal);
  return KeyDigest(origins != nullptr ? std::string_view(origins->listName) : std::string_view(), fileName, ordinal);
}

std::optional<FileKey> SnapshotBuilder::KeyOf(FileOrigin origin, std::string_view fileName) const {
  std::uint32_t ordinal = 0;
  const Origins* origins = OriginsOf(origin, ordinal);
  if (origins == nullptr) return std::nullopt;
  return FileKey{origins->listName, std::string(fileName), ordinal};
}

HistoryStore LoadHistory(Console& console, FileSystem& files) {
  const std::string path(kHistoryFileName);
  std::string damage;
  HistoryStore history = HistoryStore::Read(files, damage);
  if (damage.empty()) return history;
  const std::string aside(kDamagedHistoryFileName);
  // Moved aside before anything is written, so that Commit's new index does not replace the
  // damaged one.
  if (const int error = files.Rename(path, aside); error != 0) FailFile(files, error, FileOperation::kReplace, path);
  // The message begins on a line of its own when the cursor stands in the middle of one.
  if (console.CursorColumn() != 1) console.NewLine();
  WriteColoured(console, {{Colour::kWhite, "History Damaged: "},
                          {Colour::kLightRed, path},
                          {Colour::kCyan, " (" + damage + ")\n"},
                          {Colour::kCyan, "Kept as " + aside + "; the history starts again with this run.\n"}});
  console.SetColour(Colour::kLightGrey);
  return history;
}

// Tells of the damage first and commits afterwards, so the user sees it even when Commit throws.
// EndNight must already have run, as Commit requires.
void SaveHistory(HistoryStore& history, Console& console) {
  for (const std::string& damage : history.TakeDamage()) {
    if (console.CursorColumn() != 1) console.NewLine();
    WriteColoured(console, {{Colour::kWhite, "History Damaged: "},
                            {Colour::kLightRed, damage},
                            {Colour::kCyan, "\nThat list's history starts again with this run.\n"}});
  }
  console.SetColour(Colour::kLightGrey);
  history.Commit();
}

// Ranks count from 1, so the key of rank 1 is at index 0.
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

// Gives the digests in the same order as RankedKeys without building a key, with its two strings,
// for each row.
std::vector<std::uint64_t> RankedDigests(const RankingTable& table, const SnapshotBuilder& snapshot) {
  std::vector<std::uint64_t> digests;
  digests.reserve(table.count());
  for (std::size_t i = 1; i <= table.count(); ++i) {
    const RankingTable::RankedFile file = table.Ranked(i);
    digests.push_back(snapshot.DigestOf(file.origin(), file.fileName()));
  }
  return digests;
}

std::uint64_t ChecksumOfFile(FileSystem& files, const std::string& path) {
  FileHandle handle = -1;
  if (const int error = files.OpenRead(path, handle); error != 0) FailFile(files, error, FileOperation::kOpen, path);
  auto fail = [&](int error) {
    files.Close(handle);
    FailFile(files, error, FileOperation::kRead, path);
  };
  // Once for the size (the checksum starts from it), once for the bytes;
  // a file that changes between the two is read again, a few times at most.
  std::vector<std::uint8_t> piece(64 * 1024);
  for (int attempt = 1;; ++attempt) {
    FileInfo info;
    if (const int error = files.GetHandleInfo(handle, info); error != 0) fail(error);
    // The sum starts from the size just read, so each attempt needs a new one, and reads again
    // from offset 0.
    ChecksumStream sum(info.size);
    std::uint64_t total = 0;
    for (std::uint64_t at = 0;;) {
      std::size_t got = 0;
      if (const int error = files.ReadAt(handle, at, piece, got); error != 0) fail(error);
      if (got == 0) break;
      sum.Add(std::span(piece).first(got));
      at += got;
      total = at;
    }
    // The sum holds only when the bytes read match the size it began with. After the third attempt
    // it is returned even if they do not, so a file that keeps changing cannot hold up the run.
    if (total == info.size || attempt == 3) {
      if (const int error = files.Close(handle); error != 0) FailFile(files, error, FileOperation::kClose, path);
      return sum.Finish();
    }
  }
}

}  // namespace zolt
