/*
 * Turns the bytes of an older history file into a new image, together with the paths of the
 * segments found and a line for each list that was lost. ConvertOldHistory loads the whole file,
 * and the version in its header picks the route: an index fetches one block per list from segment
 * files, anything else is a single body holding all lists. Both routes replay snapshots through a
 * StateWalk, then give the ImageWriter its lists, its bulletins and last the nights. A list that
 * fails becomes a damage line and the rest go on, while a main file that fails its checks gives a
 * reason instead of a result.
 */
#include "history/old_formats.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "history/bytes.h"
#include "history/image.h"
#include "history/old_walk.h"
#include "history/records.h"

namespace zolt::history {
namespace {

using namespace old;

// SegmentName writes two digits, so it can tell only 100 numbers apart: 100 would come out as
// "ZOLT.H00" again.
constexpr std::uint32_t kSegmentNumbers = 100;
// A night more than this after the one before may have had a wrong clock.
constexpr Day kJumpDays = 7;

std::string TooLarge(std::string_view name) {
  return std::string(name.empty() ? "\"\"" : name) + ": its history is larger than a record can be";
}

// Compares with the last night already in the vector, so it must be asked before the new night is
// pushed. After day 10, day 17 is no jump (7 is not more than 7) and day 18 is one. The first
// night never is.
bool Jumped(const std::vector<NightRecord>& nights, Day day) {
  return !nights.empty() && day - nights.back().day > kJumpDays;
}

// A checked version 1 or 2 body made into `converted`.
void ConvertWhole(const OldBody& body, Converted& converted) {
  ImageWriter image([&](std::string_view bytes) { converted.image += bytes; });
  StateWalk walk(body);
  std::vector<NightRecord> nights;  // their read sets by old list index, for now
  nights.reserve(body.snapshots);
  Snapshots snapshots(body);
  OldSnapshot snapshot;
  while (snapshots.Next(snapshot)) {
    // The counts go in before the emits, so each list read that night is emitted with that night's
    // state.
    walk.Apply(snapshot.counts);
    for (const std::uint32_t list : snapshot.read) walk.Emit(list, snapshot.day);
    const bool jump = Jumped(nights, snapshot.day);
    nights.push_back({snapshot.day, jump, IdSet::Of(snapshot.read)});
  }
  // Marks a list that is not in the image, either because it has no state or because its record
  // was too large.
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> ids(body.lists.size(), kNone);
  for (std::uint32_t list = 0; list < body.lists.size(); ++list) {
    if (!walk.HasState(list)) continue;
    const std::uint32_t id = image.NextId();
    // The id is asked for before the list is added, and kept only if the adding worked.
    if (walk.AddTo(list, image, nullptr)) {
      ids[list] = id;
    } else {
      converted.damage.push_back(TooLarge(body.lists[list].name));
    }
  }
  std::vector<std::uint32_t> read;
  // Puts image ids in place of old list indexes and drops lists that got none. If lists 0 and 2
  // got ids 0 and 1 and list 1 got none, a night that read 0, 1 and 2 ends with 0 and 1.
  for (NightRecord& night : nights) {
    read.clear();
    night.read.ForEach([&](std::uint32_t list) {
      if (ids[list] != kNone) read.push_back(ids[list]);
    });
    night.read = IdSet::Of(read);
  }
  for (const BulletinRecord& bulletin : body.bulletins) image.AddBulletin(bulletin);
  // Must be taken before the nights are moved away in the next call.
  const Day day = nights.empty() ? 0 : nights.back().day;
  image.Finish(day, std::move(nights));
}

// A list of a version 3 index.
struct IndexEntry {
  // A view that owns nothing: the bytes of the index file must outlive the entry.
  std::string_view name;
  std::uint32_t segment = 0;
  std::uint64_t at = 0;
  // Counts the block's header too; GetEntry refuses anything smaller than a header, so ReadBlock
  // can subtract kHeaderSize without wrapping.
  std::uint64_t size = 0;
  std::uint64_t digest = 0;
  bool repeats = false;
  std::size_t readAt = 0;  // its nights' indexes, in the body
  std::uint32_t reads = 0;
};

// What DecodeIndex took from the file. Days and entry names strictly rise, and each entry's
// segment is among `segments`. `body` starts after the file header, and every `readAt` is an
// offset into it.
struct OldIndex {
  std::span<const std::uint8_t> body;
  std::vector<Day> days;
  std::vector<std::uint32_t> segments;
  std::vector<IndexEntry> entries;
  std::vector<BulletinRecord> bulletins;
};

bool GetEntry(Reader& in, const OldIndex& index, IndexEntry& entry) {
  if (!GetName(in, 0, kNameCapacity, entry.name)) return false;
  // Names must strictly rise, which also refuses duplicates. The caller has to push each entry
  // before it decodes the next.
  if (!index.entries.empty() && !(index.entries.back().name < entry.name)) return false;
  entry.segment = in.Varint();
  entry.at = in.Varint();
  entry.size = in.Varint();
  entry.digest = in.U64();
  // Decoded to check it and to step past it; the value is not kept.
  Day changed = 0;
  if (!GetFlag(in, entry.repeats) || !GetDay(in, changed) ||
      !std::binary_search(index.segments.begin(), index.segments.end(), entry.segment) || entry.size < kHeaderSize ||
      entry.at + entry.size > kMaxSize) {
    return false;
  }
  // Noted before the nights are stepped over, so it points at their count. They are checked and
  // counted here but not stored; ConvertBlock reads them again from this place.
  entry.readAt = in.at();
  return GetIncreasing(in, static_cast<std::uint32_t>(index.days.size()), nullptr, entry.reads);
}

bool GetIndexBulletins(Reader& in, std::vector<BulletinRecord>& bulletins) {
  const std::uint32_t count = in.Varint();
  // A bulletin takes at least one byte, so a count above the bytes left cannot be true and is
  // refused before the loop.
  if (in.bad() || count > in.left()) return false;
  for (std::uint32_t b = 0; b < count; ++b) {
    std::string_view name;
    BulletinRecord bulletin;
    ListedBulletin& listed = bulletin.listed;
    if (!GetName(in, 1, kConfigurationNameCapacity, name)) return false;
    bulletin.name = name;
    if (!bulletins.empty() && !(bulletins.back().name < bulletin.name)) return false;
    listed.fingerprint = in.U64();
    if (!GetFlag(in, listed.compared) || !GetDay(in, listed.day)) return false;
    const std::uint32_t rows = in.Varint();
    // A row is an 8-byte digest and a flag, at least 9 bytes: with 20 bytes left, 3 rows are
    // refused.
    if (in.bad() || rows > in.left() / 9) return false;
    for (std::uint32_t r = 0; r < rows; ++r) {
      bool isNew = false;
      listed.rowDigests.push_back(in.U64());
      if (!GetFlag(in, isNew)) return false;
      listed.isNew.push_back(isNew);
    }
    bulletins.push_back(std::move(bulletin));
  }
  return true;
}

// The index in `file` (checked whole), or why it cannot be one.
std::optional<std::string> DecodeIndex(std::span<const std::uint8_t> file, OldIndex& index) {
  std::uint32_t version = 0;
  if (const Fault fault = CheckFile(file, kIndexVersion, kIndexVersion, version); fault != Fault::kNone) {
    return FileReason(fault, version, kIndexVersion);
  }
  index.body = file.subspan(kHeaderSize);
  Reader in(index.body);
  const std::uint32_t dayCount = in.Varint();
  if (in.bad() || dayCount > in.left()) return std::string(kNotTogether);
  for (std::uint32_t d = 0; d < dayCount; ++d) {
    Day day = 0;
    // Days must strictly rise, as ConvertBlock moves through a block's snapshots in step with them
    // and never goes back.
    if (!GetDay(in, day) || (d > 0 && day <= index.days.back())) return std::string(kNotTogether);
    index.days.push_back(day);
  }
  std::uint32_t segmentCount = 0;
  if (!GetIncreasing(in, kSegmentNumbers, &index.segments, segmentCount)) return std::string(kNotTogether);
  const std::uint32_t listCount = in.Varint();
  if (in.bad() || listCount > in.left()) return std::string(kNotTogether);
  for (std::uint32_t l = 0; l < listCount; ++l) {
    IndexEntry entry;
    if (!GetEntry(in, index, entry)) return std::string(kNotTogether);
    index.entries.push_back(entry);
  }
  // Bytes left over after the bulletins make the index as invalid as missing ones would.
  if (!GetIndexBulletins(in, index.bulletins) || in.left() != 0) return std::string(kNotTogether);
  return std::nullopt;
}

// The segment file of `number`: "ZOLT.H00" and on.
std::string SegmentName(std::uint32_t number) {
  std::string name = "ZOLT.H00";
  // For 42 the tens digit 4 and the units digit 2 give "ZOLT.H42".
  name[6] = static_cast<char>('0' + number / 10 % 10);
  name[7] = static_cast<char>('0' + number % 10);
  return name;
}

// Fills `into` from `offset` of the open file, as far as the file goes;
// returns how much it filled.
std::size_t ReadFully(FileSystem& files, FileHandle handle, const std::string& path, std::uint64_t offset,
                      std::span<std::uint8_t> into) {
  std::size_t filled = 0;
  // One read may bring fewer bytes than asked for, so it goes on from where the last one stopped.
  // A read of nothing is the end of the file and leaves a short count for the caller to judge.
  while (filled < into.size()) {
    std::size_t got = 0;
    if (const int error = files.ReadAt(handle, offset + filled, into.subspan(filled), got); error != 0) {
      FailFile(files, error, FileOperation::kRead, path);
    }
    if (got == 0) break;
    filled += got;
  }
  return filled;
}

// The view is good only until the string is resized, so take a new one after that.
std::span<std::uint8_t> Room(std::string& bytes) {
  return {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()};
}

// The segments beside the index: each looked at once, opened when a block
// in it is first read, and closed at the end however it comes.
class Segments {
 public:
  Segments(FileSystem& files, std::string prefix) : files_(files), prefix_(std::move(prefix)) {}
  // A copy would close the same handles a second time.
  Segments(const Segments&) = delete;
  Segments& operator=(const Segments&) = delete;
  ~Segments() {
    for (const auto& [number, segment] : segments_) {
      if (segment.open) files_.Close(segment.handle);
    }
  }

  // Looks at every segment the index names; the paths of those that are
  // there go into `present`.
  void Look(const std::vector<std::uint32_t>& numbers, std::vector<std::string>& present) {
    // Has to run before ReadBlock, which expects to find the segment in the map. The kind is only
    // noted here, so an absent segment costs the lists in it and not the whole conversion.
    for (const std::uint32_t number : numbers) {
      Segment& segment = segments_[number];
      segment.path = prefix_ + SegmentName(number);
      FileInfo info;
      if (const int error = files_.GetPathInfo(segment.path, info); error != 0) {
        FailFile(files_, error, FileOperation::kOpen, segment.path);
      }
      segment.kind = info.kind;
      if (info.kind == FileKind::kRegular) present.push_back(segment.path);
    }
  }

  // The whole block of `entry` into `bytes`, its header checked against
  // the entry before its body is read, and its checksum; or what is wrong
  // with it ("is cut short").
  std::optional<std::string> ReadBlock(const IndexEntry& entry, std::string& bytes) {
    Segment& segment = segments_.at(entry.segment);
    if (segment.kind == FileKind::kMissing) return std::string("is missing");
    if (segment.kind != FileKind::kRegular) return std::string("is not in a regular file");
    Open(segment);
    // The first test keeps the subtraction from wrapping. In a segment of 1000 bytes, a block of
    // 200 at 900 is cut short, as only 100 remain.
    if (entry.at > segment.size || entry.size > segment.size - entry.at) return std::string("is cut short");
    bytes.assign(kHeaderSize, '\0');
    if (ReadFully(files_, segment.handle, segment.path, entry.at, Room(bytes)) < kHeaderSize) {
      return std::string("is cut short");
    }
    std::uint32_t version = 0;
    const Fault fault = CheckHeader(AsBytes(bytes), entry.size - kHeaderSize, kWholeVersion, kWholeVersion, version);
    if (fault != Fault::kNone) return BlockPhrase(fault, version);
    bytes.resize(static_cast<std::size_t>(entry.size));
    // Taken after the resize, which may have moved the bytes; the header read before is still in
    // front.
    const auto body = Room(bytes).subspan(kHeaderSize);
    if (ReadFully(files_, segment.handle, segment.path, entry.at + kHeaderSize, body) < body.size()) {
      return std::string("is cut short");
    }
    // The checksum is stored at byte 24 of the header and covers the body alone.
    if (GetU64(AsBytes(bytes).data() + 24) != Checksum(body)) return BlockPhrase(Fault::kChecksum, version);
    return std::nullopt;
  }

 private:
  struct Segment {
    std::string path;
    FileKind kind = FileKind::kMissing;
    bool open = false;
    FileHandle handle = -1;
    std::uint64_t size = 0;  // as the open file has it
  };

  void Open(Segment& segment) {
    if (segment.open) return;
    if (const int error = files_.OpenRead(segment.path, segment.handle); error != 0) {
      FailFile(files_, error, FileOperation::kOpen, segment.path);
    }
    // Set before the size is asked for, so that the destructor closes the handle even if that step
    // ends in an exception.
    segment.open = true;
    FileInfo info;
    if (const int error = files_.GetHandleInfo(segment.handle, info); error != 0) {
      FailFile(files_, error, FileOperation::kRead, segment.path);
    }
    segment.size = info.size;
  }

  FileSystem& files_;
  std::string prefix_;
  std::map<std::uint32_t, Segment> segments_;
};

// One list of the index from its block: added to `image` with the nights
// that read it (into `nights`, by their index), or the phrase of what is
// wrong with the block.
std::optional<std::string> ConvertBlock(const OldIndex& index, const IndexEntry& entry, std::string_view block,
                                        ImageWriter& image, std::vector<std::uint32_t>& nights) {
  OldBody body;
  if (!DecodeBody(AsBytes(block).subspan(kHeaderSize), kWholeVersion, body)) {
    return BlockPhrase(Fault::kContents, kWholeVersion);
  }
  // The one list then has index 0, which the walk uses from here on.
  if (body.lists.size() != 1 || body.lists[0].name != entry.name || body.snapshots == 0) {
    return std::string("is a block of another list");
  }
  // The list at each night that read it is the block's newest snapshot not
  // after that night; one before the block's first has nothing to read.
  StateWalk walk(body);
  Snapshots snapshots(body);
  OldSnapshot snapshot;
  bool pending = snapshots.Next(snapshot);
  bool applied = false;
  Reader read(index.body.subspan(entry.readAt));
  // Steps over the count, which is already in `entry.reads`.
  read.Varint();
  for (std::uint32_t r = 0; r < entry.reads; ++r) {
    const std::uint32_t night = read.Varint();
    // With snapshots on days 10, 12 and 15 and reads on days 9, 13 and 14, day 9 is skipped, day
    // 13 applies 10 and 12 and emits the state of 12, and day 14 emits that state again. The
    // snapshot of 15 is not applied.
    for (; pending && snapshot.day <= index.days[night]; pending = snapshots.Next(snapshot)) {
      walk.Apply(snapshot.counts);
      applied = true;
    }
    if (!applied) continue;
    walk.Emit(0, index.days[night]);
    nights.push_back(night);
  }
  if (!walk.HasState(0)) return std::string("holds none of the nights that read it");
  ListStat stat;
  stat.recordsDigest = entry.digest;
  stat.repeats = entry.repeats;
  if (!walk.AddTo(0, image, &stat)) return std::string("is larger than a record can be");
  return std::nullopt;
}

// A checked index made into `converted`, its blocks read from the segments
// beside it (`prefix` their directory).
void ConvertIndex(FileSystem& files, const std::string& prefix, const OldIndex& index, Converted& converted) {
  Segments segments(files, prefix);
  segments.Look(index.segments, converted.segments);
  ImageWriter image([&](std::string_view bytes) { converted.image += bytes; });
  std::vector<std::vector<IdSet::Run>> runs(index.days.size());  // each night's read set
  std::vector<std::uint32_t> nights;
  std::string block;
  for (const IndexEntry& entry : index.entries) {
    // A list no night read is left out without a damage line, and its segment is not opened for
    // it.
    if (entry.reads == 0) continue;
    nights.clear();
    const std::uint32_t id = image.NextId();
    std::optional<std::string> wrong = segments.ReadBlock(entry, block);
    if (!wrong) wrong = ConvertBlock(index, entry, block, image, nights);
    if (wrong) {
      converted.damage.push_back(std::string(entry.name.empty() ? "\"\"" : entry.name) + ": its block in " +
                                 SegmentName(entry.segment) + " " + *wrong);
      // Nights that ConvertBlock had already gathered are dropped here, so no night refers to a
      // list that is not in the image.
      continue;
    }
    for (const std::uint32_t night : nights) {
      std::vector<IdSet::Run>& read = runs[night];
      // Neighbouring ids share a run: a night that read 4, 5 and 7 gets {4, 1}, grown to {4, 2},
      // and then {7, 1}.
      if (!read.empty() && read.back().start + read.back().length == id) {
        ++read.back().length;
      } else {
        read.push_back({id, 1});
      }
    }
  }
  // Swapping with an empty string gives the memory back, which clear() need not do.
  std::string().swap(block);
  for (const BulletinRecord& bulletin : index.bulletins) image.AddBulletin(bulletin);
  std::vector<NightRecord> records;
  records.reserve(index.days.size());
  // Every day of the index gets its record, even if all the lists it read were lost.
  for (std::size_t n = 0; n < index.days.size(); ++n) {
    NightRecord night{index.days[n], Jumped(records, index.days[n]), {}};
    for (const IdSet::Run& run : runs[n]) night.read.AppendRun(run);
    records.push_back(std::move(night));
  }
  image.Finish(index.days.empty() ? 0 : index.days.back(), std::move(records));
}

// The directory part of `path`, its last separator included.
std::string DirectoryPrefix(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  // "old/x" gives "old/"; a bare file name gives an empty prefix, so its segments are looked for
  // by bare name too.
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

}  // namespace

std::string OldSegmentPath(const std::string& historyFile, std::uint32_t number) {
  return DirectoryPrefix(historyFile) + SegmentName(number);
}

std::variant<Converted, std::string> ConvertOldHistory(FileSystem& files, const std::string& path, FileHandle handle,
                                                       std::uint64_t size) {
  // Checked before the string of that size is allocated.
  if (size > kMaxSize) return std::string("larger than a history can be");
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // The file may hold less than `size` says; the string is cut to what was read, so the checks
  // below see the true length.
  bytes.resize(ReadFully(files, handle, path, 0, Room(bytes)));
  const std::span<const std::uint8_t> file = AsBytes(bytes);
  Converted converted;
  // The length test guards the read at byte 8. A file too short for a header goes on to CheckFile,
  // which finds the reason.
  if (file.size() >= kHeaderSize && GetU32(file.data() + 8) == kIndexVersion) {
    OldIndex index;
    if (std::optional<std::string> reason = DecodeIndex(file, index)) return *reason;
    ConvertIndex(files, DirectoryPrefix(path), index, converted);
    return converted;
  }
  std::uint32_t version = 0;
  if (const Fault fault = CheckFile(file, 1, kWholeVersion, version); fault != Fault::kNone) {
    return FileReason(fault, version, kWholeVersion);
  }
  OldBody body;
  if (!DecodeBody(file.subspan(kHeaderSize), version, body)) return std::string(kNotTogether);
  ConvertWhole(body, converted);
  return converted;
}

}  // namespace zolt::history
