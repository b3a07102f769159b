// The records of the history's file, byte by byte as doc/history-format.md
// lays them out: the file's header, each record's header, and the payloads
// of the four kinds (a list's history written whole, a list's changes of one
// night, a configuration's bulletin, a night's commit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/bytes.h"
#include "history/types.h"

namespace zolt::history {

inline constexpr std::string_view kMagic = "ZOLTHIST";
inline constexpr std::uint32_t kVersion = 4;
// The magic, u32 version, u32 low half of Checksum of the 12 bytes before.
inline constexpr std::size_t kFileHeaderSize = 16;
// "ZREC", u8 kind, 3 bytes 0, u32 payload size, u64 Checksum of the payload,
// u32 low half of Checksum of the 20 bytes before.
inline constexpr std::size_t kRecordHeaderSize = 24;
inline constexpr std::string_view kRecordMark = "ZREC";
// A commit's payload ends with the record's own offset and this.
inline constexpr std::string_view kTrailerMark = "ZEND";
inline constexpr std::size_t kTrailerSize = 12;
// No record is larger (the bulletin of 65,535 rows takes about half a MiB).
inline constexpr std::uint32_t kMaxPayload = 256u << 20;
inline constexpr std::size_t kNameCapacity = 12;
inline constexpr std::size_t kConfigurationNameCapacity = 255;

enum class Kind : std::uint8_t { kListHistory = 1, kListChanges = 2, kBulletin = 3, kCommit = 4 };

std::string FileHeader();
// The version a whole header of this format (or a later one) states, or
// nothing when it is not one.
std::optional<std::uint32_t> HeaderVersion(std::span<const std::uint8_t> header);
// The version (1 to 3) of a history that 2.0.0 to 2.0.2 wrote, from its
// first 16 bytes, or nothing.
std::optional<std::uint32_t> OldHeaderVersion(std::span<const std::uint8_t> header);

// A record's header around `payload`.
std::string RecordHeader(Kind kind, std::string_view payload);
struct RecordHead {
  Kind kind = Kind::kCommit;
  std::uint32_t size = 0;  // of the payload
  std::uint64_t sum = 0;   // of the payload
};
// The header at `bytes` (kRecordHeaderSize of them), or nothing when it is
// not a whole one of a known kind.
std::optional<RecordHead> ParseRecordHeader(std::span<const std::uint8_t> bytes);

// What every list record starts with.
struct ListRecordHead {
  std::uint32_t id = 0;
  std::string name;
  std::uint64_t previous = 0;  // changes: the offset of the record they change
  std::uint32_t states = 1;    // a whole history: how many states it holds
  Day day = 0;                 // changes: their night's; a whole history: its first state's
};
// Reads the head of a payload of `kind`, leaving `in` at its body.
bool GetListHead(Reader& in, Kind kind, ListRecordHead& head);
// The payload of one night's changes of a list.
std::string ListChangesPayload(const ListRecordHead& head, std::string_view changes, std::uint64_t digest);

// A configuration's bulletin record. Its rows are written out, or, when
// they are those of an earlier record of the configuration's (a bulletin
// whose files stayed as they were), named by that record's offset.
struct BulletinRecord {
  std::string name;
  ListedBulletin listed;
  std::uint64_t rowsAt = 0;  // 0: the rows are listed.rowDigests; else the record that holds them
};
std::string BulletinPayload(const BulletinRecord& bulletin);
std::optional<BulletinRecord> DecodeBulletin(std::span<const std::uint8_t> payload);

// A set of list ids as runs of consecutive ids: a night reads most lists,
// and a set costs what its runs do.
class IdSet {
 public:
  struct Run {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    friend bool operator==(const Run&, const Run&) = default;
  };
  IdSet() = default;
  // From ids in increasing order.
  static IdSet Of(std::span<const std::uint32_t> ids);
  bool Contains(std::uint32_t id) const;
  bool empty() const { return runs_.empty(); }
  void Insert(std::uint32_t id);
  void Erase(std::uint32_t id);
  void Merge(const IdSet& other);
  const std::vector<Run>& runs() const { return runs_; }
  // Appends a run after the last. REQUIRES: it starts past the last one's end.
  void AppendRun(Run run) { runs_.push_back(run); }
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    for (const Run& run : runs_)
      for (std::uint32_t i = 0; i < run.length; ++i) visit(run.start + i);
  }
  friend bool operator==(const IdSet&, const IdSet&) = default;

 private:
  std::vector<Run> runs_;  // increasing, neither touching nor overlapping
};

// A night as a commit keeps it: its day, whether it came more than a week
// after the night before (the clock may have been wrong), and the ids of
// the lists it read.
struct NightRecord {
  Day day = 0;
  bool jump = false;
  IdSet read;
};
// Where a list's newest record lies, and what its chain back to the last
// whole history holds.
struct ListHead {
  std::uint64_t at = 0;
  std::uint32_t chainLength = 0;  // records
  std::uint64_t chainBytes = 0;   // their bytes, headers included
  Day day = 0;                    // of its newest state
  friend bool operator==(const ListHead&, const ListHead&) = default;
};
// A commit's change to the directory of one list.
struct ListEdit {
  std::uint32_t id = 0;
  bool removed = false;
  std::optional<std::string> name;  // given with its first head
  std::optional<ListHead> head;
  std::optional<ListStat> stat;
};
struct BulletinEdit {
  std::string name;
  std::uint64_t at = 0;    // its record's offset; 0: gone
  std::uint32_t size = 0;  // its record's bytes, header included
  Day day = 0;             // of the run that wrote the bulletin
};
struct Commit {
  Day day = 0;
  bool full = false;                    // the whole directory, not the changes since the commit before
  std::uint64_t previous = 0;           // the commit before's offset; 0 when there is none
  std::vector<NightRecord> nights;      // every night the history keeps, days increasing
  std::vector<ListEdit> lists;          // ids increasing
  std::vector<BulletinEdit> bulletins;  // names increasing
  std::uint32_t nextId = 0;
};
// The payload of a commit to go at offset `at`.
std::string CommitPayload(const Commit& commit, std::uint64_t at);
// The commit found at `at`, or nothing when its payload does not hold
// together or names another offset.
std::optional<Commit> DecodeCommit(std::span<const std::uint8_t> payload, std::uint64_t at);

}  // namespace zolt::history
