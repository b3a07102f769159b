// The history as it lies beside the configurations: an index, ZOLT.HST,
// and the lists' histories in segment files, ZOLT.H00 to ZOLT.H99.
//
// Each list name has a block of its own: a whole history file (history.h)
// holding that list alone, its keys and the snapshots at which its counts
// changed. A night writes a block only for a list whose files or counts
// changed since the night its block was last written (a digest of them is
// in the index), appends those blocks to a new segment, and then writes
// the index, small, in place of the old; so a board whose lists mostly
// stay as they were costs a few bytes a list a night, not a rewrite of
// every file's count. Segments are written once and never changed: a
// night that dies before its index is in place leaves the old index and
// every segment it names as they were. When the segments hold more than
// they need (blocks written again since, or too many segments), a night
// writes every block into its own segment, and the old ones go.
//
// The index, little-endian throughout:
//   header      as a history file's (history.h), version 3
//   body:
//     days      varint n, then n varint days, increasing: the snapshots
//     segments  varint n, then n varint numbers (0 to 99), increasing:
//               the segment files the blocks lie in
//     lists     varint n, then n times, names increasing: varint length,
//               the list name (0 to 12 bytes); varint segment number,
//               varint offset and varint size of its block there; u64 the
//               digest of its records at the block's last snapshot (0: not
//               known, so the next night that reads it writes it again);
//               one byte, 1 when a name is twice in the list then, else 0;
//               varint day of the block's last snapshot; varint r and r
//               indexes into the days, increasing: the snapshots that read
//               the list
//     bulletins varint n, then n times, configuration names increasing:
//               varint length, the configuration's name (1 to 255 bytes),
//               u64 Checksum() of the bulletin's bytes, one byte (1: the
//               list before it was known), varint day (the run's), varint
//               rows, then for each row in the bulletin's order: u64 its
//               KeyDigest(), one byte (1: new to the list, 0: not)
// A list's count at a snapshot that read it is its block's at the newest
// block snapshot not after that day.
//
// A ZOLT.HST of version 1 or 2 (the whole history in one file) is read as
// it is, and the first night after writes it out as blocks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_end.h"
#include "ranking/history.h"
#include "ranking/ranking_table.h"

namespace zolt {

class Console;
class FileSystem;
class ReplacementFile;

// The segment file of `number` (0 to 99): "ZOLT.H00" and on.
std::string SegmentFileName(std::uint32_t number);

// The digest of a list's files as the index keeps it: of every file's
// name and count, in the order of the list's records (which gives each
// file its ordinal). Never 0.
std::uint64_t DigestOfRecords(std::span<const SeenFile> files);
// The same, made a piece of the list at a time as it is read.
class RecordsDigest {
 public:
  void Add(std::span<const SeenFile> files);
  // DigestOfRecords of every file added, in turn.
  std::uint64_t Value() const;

 private:
  // Two chains, the names' first words in one and the rest in the other,
  // so that neither waits on the other's multiplications.
  std::uint64_t names_ = 0x5A4F4C5444494745ULL;
  std::uint64_t rest_ = 0x5245434F52445321ULL;
  std::uint64_t count_ = 0;
};
// The digest of a list of several bases, from their digests in turn.
std::uint64_t CombineDigests(std::uint64_t first, std::uint64_t then);

class HistoryStore {
 public:
  // A history with no snapshot, whose files go through `files`.
  explicit HistoryStore(FileSystem& files);
  HistoryStore(HistoryStore&&) noexcept;
  HistoryStore& operator=(HistoryStore&&) noexcept;
  ~HistoryStore();

  // The history beside the configurations: empty when there is none; when
  // its index cannot be read as one (damaged, cut short, from another
  // version) or names a segment that is not there whole, `damage` says why
  // and the history is empty. Failing to read a file is fatal.
  static HistoryStore Read(FileSystem& files, std::string& damage);

  std::size_t snapshots() const { return days_.size(); }
  const std::vector<Day>& Days() const { return days_; }

  // As History::CountsSince, but each list's counts are read from its
  // block when the Since is asked for them, through this store, which must
  // outlive it and stay where it is.
  History::Since CountsSince(Day today, int days);
  // As History::CountsOfEach, from the blocks of the keys' lists.
  std::vector<std::vector<std::uint32_t>> CountsOfEach(std::span<const FileKey> keys);

  const ListedBulletin* BulletinOf(std::string_view name) const;
  void RecordBulletin(std::string_view name, ListedBulletin bulletin);

  // Tonight, in this order: BeginNight, RecordList for each list the scan
  // read, EndNight, then Commit. BeginNight thins the snapshots as
  // History::Add does and makes tonight's the last.
  void BeginNight(Day today);
  // The files of one list read tonight, in key order (OrderSeenFiles), the
  // list's files of every base at once, and the digest of its records. A
  // list recorded a second time keeps the first's files. A failure to read
  // or write the history's files stops tonight's recording; EndNight
  // reports it.
  void RecordList(std::string_view listName, const std::vector<SeenFile>& files, std::uint64_t digest);
  // Records the list as its block's last snapshot holds it, when the digest
  // of its records tonight says it is so and no name is twice in it (so
  // every file's ordinal is 0); false, recording nothing, otherwise.
  bool RecordUnchanged(std::string_view listName, std::uint64_t digest);
  // Puts tonight's blocks in place, in a segment the index does not name
  // yet; after it the lookups see tonight. Any failure is fatal, and the
  // old history stays.
  void EndNight();
  // Writes the index in place of the old, whole and synced or not at all,
  // then removes the segments it no longer names. Any failure is fatal and
  // leaves the old.
  void Commit();

  // What was found damaged in blocks since the last call, one line each:
  // the lists concerned start again with tonight.
  std::vector<std::string> TakeDamage();

  // The index in `bytes` (a whole file of version 3) as this store's, or
  // why it cannot be one; nothing is read from the segments.
  static std::optional<std::string> DecodeIndex(std::span<const std::uint8_t> bytes, HistoryStore& into);
  // The index as it stands.
  std::string EncodeIndex() const;

 private:
  struct Entry {
    std::int32_t segment = -1;  // -1: no block in a segment
    std::uint64_t at = 0;
    std::uint64_t size = 0;
    std::uint64_t digest = 0;
    bool repeats = false;             // a name twice in the list
    Day changed = 0;                  // the day of the block's last snapshot
    std::vector<std::uint32_t> read;  // indexes into days_
    std::string pending;              // a block not in any segment yet (from a history of one file)
    bool tonight = false;             // recorded tonight
  };

  // The history of `name`'s block, or nothing when it has none or it is
  // damaged (told in damage_, and the entry starts again).
  std::optional<History> Block(const std::string& name, Entry& entry);
  // The raw bytes of the entry's block in its segment; false when they are
  // not all there.
  bool ReadBlockBytes(const Entry& entry, std::string& bytes);
  // Appends `block` to tonight's segment as the entry's.
  void WriteBlock(Entry& entry, std::string_view block);
  // Tells the damage of the entry's block (`where` it lay, why), and the
  // entry starts again.
  void NoteDamage(std::string_view where, std::string_view listName, std::string_view reason, Entry& entry);
  // Whether the entry's block is in the segment being written tonight.
  bool InTonightsSegment(const Entry& entry) const;
  // Closes the segments opened for reading.
  void CloseSegments();
  // The segment number tonight's blocks go to: one that no index names
  // and no file has.
  std::uint32_t FreeSegmentNumber();

  FileSystem* files_;
  std::vector<Day> days_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::map<std::string, ListedBulletin, std::less<>> bulletins_;
  std::vector<std::uint32_t> named_;  // the segments the index read named
  std::map<std::uint32_t, std::uint64_t> segmentSizes_;
  std::map<std::uint32_t, std::intptr_t> open_;  // segments open for reading, by number

  std::optional<Day> tonight_;
  std::unique_ptr<ReplacementFile> segment_;  // tonight's, once a block goes in it
  std::uint32_t segmentNumber_ = 0;
  std::uint64_t segmentSize_ = 0;
  bool compacted_ = false;
  std::optional<FatalError> failure_;  // what stopped tonight's recording
  std::vector<std::string> damage_;
};

// Gathers tonight's files base by base for the store, and where each file
// the scan offered lies in its list.
class SnapshotBuilder {
 public:
  // Records nothing: only where files lie, for RankedKeys.
  SnapshotBuilder() = default;
  // Records each list in `store`, whose night has begun.
  explicit SnapshotBuilder(HistoryStore& store);

  // The list names of the bases the scan will read, one per base: a list
  // of several bases is recorded once all of them are in (or at Finish).
  void ExpectBases(std::vector<std::string> listNames);
  // The files of one base, in key order (OrderSeenFiles). A list name met
  // again (two bases sharing a list) adds its files after the first's.
  // `base` is the scan's number for the base (FileOrigin::base) and
  // places[i] the place in the list of files[i]'s record; none for a base
  // whose files no table was offered; `digest` the DigestOfRecords of the
  // base's files in the order of its records (0 when not known). With
  // `record` false the files were recorded already (the same list, reached
  // by an earlier base): only their places are kept.
  void AddBase(std::string_view listName, std::vector<SeenFile> files, std::uint32_t base = 0,
               std::span<const std::uint32_t> places = {}, bool record = true, std::uint64_t digest = 0);
  // Records a base's list, of one base, as the history holds it, when its
  // digest says it is unchanged and every ordinal in it is 0 (see
  // HistoryStore::RecordUnchanged); false when the files must be added.
  bool AddUnchangedBase(std::string_view listName, std::uint32_t base, std::uint64_t digest);
  // Records the lists still waiting for bases that did not come.
  void Finish();
  // The history's key of the file offered from `origin` under `fileName`;
  // nothing when no base of that number was added with its places.
  std::optional<FileKey> KeyOf(FileOrigin origin, std::string_view fileName) const;
  // The KeyDigest() of that key, or of the key with no list name.
  std::uint64_t DigestOf(FileOrigin origin, std::string_view fileName) const;

 private:
  void Record(std::string_view listName, const std::vector<SeenFile>& files, std::uint64_t digest);

  HistoryStore* store_ = nullptr;
  std::map<std::string, std::uint32_t, std::less<>> expected_;  // bases still to come, of lists of several
  struct Waiting {
    std::vector<SeenFile> files;
    std::uint64_t digest = 0;
    std::uint32_t bases = 0;  // in so far
  };
  std::map<std::string, Waiting, std::less<>> waiting_;
  // By base number: its list name, and the ordinals above 0 by place
  // (place, ordinal), places increasing.
  struct Origins {
    bool known = false;  // the base was added with its places
    std::string listName;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ordinals;
  };
  // The base's, made known.
  Origins& OriginsAt(std::uint32_t base);
  // Those of the origin's base and its ordinal there; nothing when the base
  // is not known.
  const Origins* OriginsOf(FileOrigin origin, std::uint32_t& ordinal) const;
  std::vector<Origins> origins_;
};

// The history beside the configurations, for the run. A damaged one is
// told on the console, with why, and its index renamed to
// kDamagedHistoryFileName (replacing an older one there); the run goes on
// with an empty history. Failing to read or rename it is fatal.
HistoryStore LoadHistory(Console& console, FileSystem& files);

// Tells what was found damaged in the history's blocks, then commits it.
void SaveHistory(HistoryStore& history, Console& console);

// The history's keys of the table's entries, in their order, as the scan
// that filled the table gathered them into `snapshot`; an entry whose base
// it does not know gets an empty list name, which no history holds.
std::vector<FileKey> RankedKeys(const RankingTable& table, const SnapshotBuilder& snapshot);
// Their KeyDigest()s, in the same order.
std::vector<std::uint64_t> RankedDigests(const RankingTable& table, const SnapshotBuilder& snapshot);

// The Checksum() of the whole file at `path`, read a piece at a time.
// Failing to read it is fatal.
std::uint64_t ChecksumOfFile(FileSystem& files, const std::string& path);

}  // namespace zolt
