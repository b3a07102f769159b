// The history: snapshots of every file's download count, one a night, so
// that a run can rank files by the downloads they gained since an earlier
// night (--hot). It is the program's own, never one of the board's files.
// A History is the snapshots of some lists in memory, and the file format
// below is the one of the store's blocks (a list's history each, see
// history_store.h) and of the whole history in one ZOLT.HST that 2.0.0
// wrote, which is still read.
//
// A file is keyed by the list name of its base, its name as stored, and
// its ordinal among the files of that name in that list (0 for the first;
// a list may hold one name twice). A snapshot holds the day it was taken,
// the list names of the bases it read, and a count for every key: a file
// that is not there, or that nobody downloaded, counts 0.
//
// It also keeps, for each configuration, the files its last bulletin listed
// and which of them were new to the list then, for the preview's marks.
//
// The file, little-endian throughout:
//   "ZOLTHIST"  8 bytes
//   version     u32, 2 (version 1, the same without the bulletins, is read too)
//   reserved    u32, 0
//   body size   u64, the bytes after the header
//   checksum    u64, Checksum() of the body
//   body:
//     lists     varint n, then n times: varint length, the list name
//               (0 to 12 bytes, in increasing byte order), varint keys
//     keys      for each list in turn, its keys in increasing order of
//               name then ordinal: varint length, the name (0 to 12 bytes),
//               varint ordinal
//     snapshots varint n, then n times, oldest first (days increasing):
//               varint day (days since 1970-01-01), varint b and b list
//               indexes in increasing order (the bases read), varint size
//               and the counts: pairs of varint r, varint c meaning "the
//               next r keys count as in the snapshot before (0 for the
//               first), the key after them counts c"; a last r that reaches
//               the last key ends the counts without a c.
//     bulletins varint n, then n times, configuration names increasing:
//               varint length, the configuration's name (1 to 255 bytes),
//               varint day (the run's), u64 Checksum() of the bulletin's
//               bytes, one byte (1: the list before it was known, so the
//               marks of new files mean something; 0: not), varint rows,
//               then for each row in the bulletin's order: varint length,
//               the list name (0 to 12 bytes), varint length, the file
//               name (0 to 12 bytes), varint ordinal, one byte (1: new to
//               the list, 0: not).
// A varint is 7 bits a byte, low first, the top bit set on every byte but
// the last, at most 5 bytes for 32 bits.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "ranking/ranking_table.h"

namespace zolt {

class TonightsFiles;

// Days since 1970-01-01, in the calendar of the machine's own time zone.
using Day = std::int32_t;

// The 64-bit checksum of the history's body.
std::uint64_t Checksum(std::span<const std::uint8_t> bytes);

// One file as the scan met it, for a snapshot: its name as stored (at most
// 12 bytes), its ordinal, its count.
struct SeenFile {
  char name[12] = {};
  std::uint8_t length = 0;
  std::uint32_t ordinal = 0;
  std::uint32_t downloads = 0;

  std::string_view view() const { return {name, length}; }
};
bool operator<(const SeenFile& a, const SeenFile& b);

// Gives the files of one base their ordinals and puts them in key order
// (stable, so the n-th of a name in the list is ordinal n).
void OrderSeenFiles(std::vector<SeenFile>& files);

// A file as the history knows it: its base's list name, its name as stored
// and its ordinal among the files of that name in that list.
struct FileKey {
  std::string listName;
  std::string fileName;
  std::uint32_t ordinal = 0;

  friend bool operator==(const FileKey&, const FileKey&) = default;
  friend bool operator<(const FileKey& a, const FileKey& b) {
    return std::tie(a.listName, a.fileName, a.ordinal) < std::tie(b.listName, b.fileName, b.ordinal);
  }
};

// What a configuration's last bulletin listed, for the preview.
struct ListedBulletin {
  Day day = 0;                            // of the run that wrote it
  std::uint64_t fingerprint = 0;          // Checksum() of the bulletin's bytes
  bool compared = false;                  // the list before it was known: `isNew` means something
  std::vector<FileKey> rows;              // in the bulletin's order, as a history of one file keeps them
  std::vector<std::uint64_t> rowDigests;  // or their KeyDigest()s, as the store keeps them
  std::vector<bool> isNew;                // one per row: not in the list before
};

// A digest of the key, the same on every machine: what the store keeps of
// a bulletin's row.
std::uint64_t KeyDigest(const FileKey& key);
std::uint64_t KeyDigest(std::string_view listName, std::string_view fileName, std::uint32_t ordinal);

// The rows of `rows` that `before` did not list, one flag per row.
std::vector<bool> NewRows(const std::vector<FileKey>& rows, const std::vector<FileKey>& before);
// The same by the rows' digests.
std::vector<bool> NewRows(std::span<const std::uint64_t> rows, std::vector<std::uint64_t> before);

// The counts of one list at a snapshot, in key order, for a hot run.
struct ListCounts {
  std::span<const SeenFile> keys;  // downloads not used
  std::span<const std::uint32_t> counts;
  Day day = 0;  // the snapshot's
};

class History {
 public:
  // A history with no snapshot.
  History() = default;

  // The history in `bytes` (a whole file), or why it cannot be one.
  static std::variant<History, std::string> Decode(std::span<const std::uint8_t> bytes);
  // The same, keeping `bytes` as its store rather than a copy.
  static std::variant<History, std::string> DecodeTaking(std::string bytes);
  // The whole file.
  std::string Encode() const;

  std::size_t snapshots() const { return snapshots_.size(); }
  std::vector<Day> Days() const;

  // For each list name that some snapshot at least `days` days before
  // `today` holds, the counts at the newest such snapshot.
  struct Since {
    std::vector<std::string> lists;  // increasing
    std::vector<ListCounts> counts;  // one per list
    std::vector<SeenFile> keys;      // what the spans point into
    std::vector<std::uint32_t> values;
    // When set, `counts` hold each list's day alone, and Find has the list's
    // keys and counts at that day read through it, when it is asked for
    // them (what Find gives then lasts until the next Find); false from
    // it: they cannot be had, and Find gives nothing.
    std::function<bool(std::string_view listName, Day day, std::vector<SeenFile>& keys,
                       std::vector<std::uint32_t>& values)>
        load;
    const ListCounts* Find(std::string_view listName) const;

   private:
    mutable std::vector<SeenFile> loadedKeys_;
    mutable std::vector<std::uint32_t> loadedValues_;
    mutable ListCounts loaded_;
  };
  Since CountsSince(Day today, int days) const;

  // The downloads of one file at each snapshot, oldest first (0 where it
  // was not there), and the days; empty when the history does not hold it.
  std::vector<std::uint32_t> CountsOf(std::string_view listName, std::string_view fileName,
                                      std::uint32_t ordinal) const;
  // CountsOf for each key, in one pass over the snapshots.
  std::vector<std::vector<std::uint32_t>> CountsOfEach(std::span<const FileKey> keys) const;

  // The last bulletin recorded for the configuration `name`, or nothing.
  const ListedBulletin* BulletinOf(std::string_view name) const;
  // Records the configuration's new bulletin in place of its last one.
  void RecordBulletin(std::string_view name, ListedBulletin bulletin);
  // Every configuration's, by name.
  const std::map<std::string, ListedBulletin, std::less<>>& Bulletins() const { return bulletins_; }

  // Adds the snapshot of `today`: for each list read (names increasing,
  // each once), its files in key order (OrderSeenFiles). A snapshot of the
  // same day is replaced. Then thins: every snapshot of the last 14 days
  // stays; of those 15 to 91 days old, the newest of each week (weeks
  // counted from 1970-01-01); older ones go, but for the newest that is at
  // least 90 days old (what --hot=90 ranks against). A snapshot of a day
  // after `today` goes too. Keys that no snapshot left counts above 0 go.
  // A bulletin recorded more than 91 days before `today`, or after it, goes.
  void Add(Day today, const std::vector<std::pair<std::string, std::vector<SeenFile>>>& lists);
  // The same with the snapshots that stay given, one flag per snapshot in
  // order (Days()), in place of the thinning; bulletins stay.
  // REQUIRES: no snapshot flagged to stay is of `today` or after it.
  void AddKeeping(Day today, const std::vector<std::pair<std::string, std::vector<SeenFile>>>& lists,
                  const std::vector<bool>& kept);

  // Which of the snapshots of `days` (increasing) stay beside a new one of
  // `today`, in their order: the thinning of Add.
  static std::vector<bool> Kept(const std::vector<Day>& days, Day today);

  // The list names the history holds, increasing.
  const std::vector<std::string>& lists() const { return lists_; }
  // The indexes (into Days()) of the snapshots that read `listName`.
  std::vector<std::uint32_t> SnapshotsReading(std::string_view listName) const;
  // Each list alone, in the order of lists(): a history of that list's
  // keys and of the snapshots that read it, with no bulletins.
  std::vector<History> EachListAlone() const;

 private:
  friend class TonightsFiles;
  struct Snapshot {
    Day day = 0;
    std::vector<std::uint32_t> lists;  // indexes into lists_, increasing
    std::size_t countsAt = 0;          // in store_, encoded against the snapshot before
    std::size_t countsSize = 0;
  };

  std::span<const std::uint8_t> CountsOfSnapshot(const Snapshot& snapshot) const;
  std::span<const std::uint8_t> KeysOfList(std::size_t list) const;
  // Adds tonight's snapshot from `tonight`, emptying it as it goes; the
  // snapshots flagged in `kept` stay.
  void Merge(Day today, TonightsFiles& tonight, const std::vector<bool>& kept);
  // The whole file, in pieces, in order.
  void EncodeTo(const std::function<void(std::string_view)>& write) const;

  std::vector<std::string> lists_;
  std::vector<std::uint32_t> listStart_;  // first key of each list; one more entry, the number of keys
  std::vector<std::size_t> listKeysAt_;   // where each list's keys start in store_; one more, where they end
  // The keys as the file encodes them, list after list, each as short as
  // it can be; and the snapshots' counts, as the file encodes them. Keys
  // are parsed as they are needed: a board's millions of them cost their
  // encoded bytes and no more.
  std::string store_;
  std::vector<Snapshot> snapshots_;
  std::map<std::string, ListedBulletin, std::less<>> bulletins_;
};

// Tonight's files of each list, split against a history: those it holds
// already are kept by their place in it, which costs a few bytes each
// rather than their names.
class TonightsFiles {
 public:
  explicit TonightsFiles(const History& history);
  // The files of one list, in key order; each list once.
  void Split(std::string_view listName, const std::vector<SeenFile>& files);

 private:
  friend class History;
  // One list's files that the history does not hold, their keys encoded as
  // in its store, and their counts.
  struct Files {
    std::string keys;
    std::vector<std::uint32_t> counts;
  };
  // The list's index in history_, or none.
  std::optional<std::size_t> HeldList(std::string_view listName) const;

  const History* history_ = nullptr;
  std::vector<std::uint32_t> heldCounts_;  // tonight's count of each key of history_
  std::vector<bool> heldSeen_;             // which keys of history_ were among tonight's files
  std::map<std::string, Files, std::less<>> lists_;
};

// The file's name, beside the configurations.
inline constexpr std::string_view kHistoryFileName = "ZOLT.HST";
// Where a damaged history is kept aside.
inline constexpr std::string_view kDamagedHistoryFileName = "ZOLT.BAD";
// The largest history file read.
inline constexpr std::uint64_t kMaxHistorySize = std::uint64_t{1} << 31;

}  // namespace zolt
