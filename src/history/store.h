// The history: every file's download count, one snapshot a night, behind the
// hot lists, the web page's pictures and the preview's marks. It is the
// program's own file, never one of the board's, kept as doc/history-format.md
// lays it out: one file of records that a night appends to (the lists that
// changed, then a commit), read up to its last whole commit, written whole
// again only when its dead records outgrow the live ones.
//
// A run opens it with its lock (one run at a time keeps a night), asks it for
// what a hot bulletin ranks against, hands it each list the scan reads (it is
// the scan's ListSink), asks it for the pictures and a configuration's last
// bulletin, and commits the night. Whatever goes wrong with it (it cannot be
// opened, read or saved; another run holds it; the clock went back) is told
// in notes for the screen and never stops a bulletin that does not need it.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/run_end.h"
#include "files/file_system.h"
#include "history/history_file.h"
#include "history/list_sink.h"
#include "history/records.h"
#include "history/states.h"
#include "history/types.h"

namespace zolt {
namespace history {
struct RecoveredRecords;
}  // namespace history

// Where the history lies: its file, and beside it its lock and the place
// where what could not be read is kept (the file's name with .LCK and .BAD
// in place of its extension: ZOLT.LCK and ZOLT.BAD beside ZOLT.HST).
struct HistoryPaths {
  std::string file;
  std::string lock;
  std::string kept;
};
HistoryPaths HistoryPathsFor(std::string_view file);
// The segment files of 2.0.1 and 2.0.2 that may lie beside the history
// `file` (ZOLT.H00 to ZOLT.H99 in its directory), which a run converts and
// removes.
std::vector<std::string> OldSegmentsBeside(const std::string& file);
inline constexpr std::string_view kHistoryFileName = "ZOLT.HST";

// A line for the screen about the history: a headline ("History Not
// Saved"), the file it names, and what happened.
struct HistoryNote {
  std::string headline;
  std::string file;
  std::string detail;
};

// What went wrong, for a note: what failed and the error's description
// ("opening ZOLT.HST: File access denied"), or the failure's own words when
// it has them ("opening ZOLT.BAD: not a regular file").
std::string CauseOf(const FatalError& error);
// A wait as the notes say it: "60 seconds", "1 second".
std::string SecondsText(std::chrono::milliseconds wait);

struct HistoryOptions {
  bool keepNight = true;  // take the lock to add tonight; false: only read it
  history::LockWait wait;
  // The file is written whole again once its dead bytes pass twice its live
  // ones and this.
  std::uint64_t rewriteSlack = 256 * 1024;
};

class History;

// What a hot bulletin ranks against: one night, the newest at least the
// period before today, for every list alike, so that no file's gain covers
// more days than another's. A list that night did not read has no files to
// rank against (it is left out), even when an older night read it.
class Baseline {
 public:
  // No night is that old: the history is not old enough yet.
  bool empty() const { return !night_; }
  // The night ranked against, when there is one.
  std::optional<Day> night() const { return night_; }
  // That night read the list.
  bool Holds(std::string_view listName) const { return lists_.contains(std::string(listName)); }
  // That night read the list and it has not changed since: its files then
  // are its files as the history last saw them.
  bool Settled(std::string_view listName) const;
  // The list's files at that night (key order; a key that counts 0 is no
  // file), or nothing when that night did not read it. What it gives lasts
  // until the next call.
  const std::vector<SeenFile>* Find(std::string_view listName) const;
  // A scan ranked a base against it, one whose list that night read. A hot
  // bulletin none of whose bases was has no history for its period yet.
  void NoteRanked() const { ranked_ = true; }
  bool Ranked() const { return ranked_; }

 private:
  friend class History;
  History* history_ = nullptr;
  std::optional<Day> night_;
  std::unordered_set<std::string> lists_;  // the list names that night read
  mutable history::State found_;
  mutable bool ranked_ = false;
};

class History : public ListSink {
 public:
  // The history at `paths`. With `options.keepNight`, its lock first, waited
  // for as `options.wait` says. Never fails: what went wrong is in `notes`,
  // and the history is then empty (it could not be read) or read but not
  // kept (it cannot be written, or another run holds it). Reading it may
  // cut a torn end off (a night that never committed), kept aside in
  // paths.kept.
  static std::unique_ptr<History> Open(FileSystem& files, const HistoryPaths& paths, const HistoryOptions& options,
                                       std::vector<HistoryNote>& notes);
  // No history at all (--no-history): empty, and nothing is kept.
  static std::unique_ptr<History> None(FileSystem& files);
  History(const History&) = delete;
  History& operator=(const History&) = delete;
  // Without Commit, a night's records on the disk are cut off again.
  ~History() override;

  // False when it could not be read: a hot bulletin cannot be ranked.
  bool readable() const { return readable_; }
  // The days of the nights it holds, tonight's last once BeginNight has
  // added it.
  std::vector<Day> Days() const;

  // What a hot bulletin of `days` ranks against, today.
  Baseline BaselineFor(Day today, int days);
  // Each key's downloads at every night of Days(), oldest first: none where
  // the history holds no count of the file that night, never a 0 made up
  // for it: the night did not read its list (left out), or found the list
  // missing, recorded as a list of no downloads (so a list read whole with
  // no download at all has none either). A list read with downloads that
  // does not hold the file counts it 0.
  std::vector<Series> SeriesOf(std::span<const FileKey> keys);
  // The configuration's last bulletin, as tonight's run recorded it or an
  // earlier one did.
  std::optional<ListedBulletin> LastBulletin(std::string_view configuration);

  // Tonight, of `today`: from here the scan's lists are recorded, and the
  // nights thinned (every night of the last 14 days; the newest of each week
  // up to 91 days; the newest at least 90 days old). False, and nothing
  // recorded, when tonight cannot be a night of the history: it could not
  // be read, or `today` is before its newest night (told in `notes`). A
  // newest night that jumped more than a week ahead and is now after today
  // was a wrong clock: it is dropped (told) and tonight goes on.
  bool BeginNight(Day today, std::vector<HistoryNote>& notes);
  bool recording() const { return recording_; }

  // ListSink: tonight's lists.
  void ExpectBases(std::span<const std::string> listNames) override;
  bool NeedsFiles(std::string_view listName, const FileInfo& file) override;
  bool AddUnchanged(std::string_view listName, const FileInfo& file, std::uint64_t countsDigest) override;
  void AddBase(std::string_view listName, std::vector<SeenFile> files, const FileInfo* file,
               std::uint64_t recordsDigest, std::uint64_t countsDigest) override;
  void Finish() override;

  // Records the configuration's bulletin of tonight in place of its last.
  void RecordBulletin(std::string_view configuration, ListedBulletin listed);
  // Keeps tonight: on the disk, synced, or not at all (told in `notes`);
  // then lets the lock go. Nothing more may be recorded.
  void Commit(std::vector<HistoryNote>& notes);

 private:
  friend class Baseline;
  struct ListEntry {
    std::string name;
    bool live = false;
    history::ListHead head;  // head.at == 0: none yet
    ListStat stat;
    bool statKnown = false;
    bool changed = false;  // since the last commit: the next one names it
    bool named = false;    // the last commit does not know its name yet
    bool tonight = false;  // recorded tonight
  };
  struct BulletinEntry {
    std::uint64_t at = 0;    // 0: gone
    std::uint32_t size = 0;  // its bytes, and those of the record its rows are in when another
    Day day = 0;
    bool changed = false;
    std::optional<ListedBulletin> listed;  // once read or recorded
    std::uint64_t rowsAt = 0;              // once read or recorded: the record its rows are written out in
    std::uint32_t rowsSize = 0;            // that record's bytes, when it is another
  };
  struct Waiting {
    std::vector<SeenFile> files;
    std::uint64_t recordsDigest = 0;
    std::uint32_t bases = 0;
  };

  History(FileSystem& files, HistoryPaths paths);

  // Opening (store.cc).
  void Load(std::vector<HistoryNote>& notes);
  void OpenFile(bool forUpdate, std::vector<HistoryNote>& notes);
  bool LoadFromCommits();
  void Recover(std::vector<HistoryNote>& notes);
  // The directory as the commits and the records found make it.
  void Rebuild(const history::RecoveredRecords& found, std::vector<HistoryNote>& notes);
  // Keeps aside the stretches that held no record and what followed the
  // last commit, and cuts that off.
  void KeepDamage(const std::vector<history::Damage>& damage, std::vector<HistoryNote>& notes);
  void Apply(const history::Commit& commit);
  void LoadOld(std::uint64_t size, std::vector<HistoryNote>& notes);
  void DropUnknownFromNights();
  void KeepAside(std::string_view bytes, std::vector<HistoryNote>& notes);
  void SetAside(std::string_view why, std::vector<HistoryNote>& notes);
  HistoryNote Note(std::string headline, std::string detail) const;

  // Reading lists' chains (queries.cc).
  // Calls `visit` with each of the list's states, oldest first, and leaves
  // the last in `last` when given. False when its chain turned out damaged
  // (what was visited is to be dropped: the list now holds less).
  bool ForEachState(std::uint32_t id, const std::function<void(Day, const history::State&)>& visit,
                    history::State* last = nullptr);
  struct ChainRecord {
    std::uint64_t at = 0;
    std::uint64_t bytes = 0;
    history::Kind kind = history::Kind::kListHistory;
    std::string payload;
  };
  // The records of a chain, newest first; false when one cannot be read.
  bool ReadChain(const history::ListHead& head, std::vector<ChainRecord>& chain);
  // The list goes back to the newest of its records that the file holds
  // whole (or has none): its nights after that one's are lost.
  void RepairChain(std::uint32_t id);
  // The same, to `good` (none: at == 0).
  void TruncateChain(std::uint32_t id, const history::ListHead& good);
  std::optional<std::uint32_t> IdOf(std::string_view listName) const;

  // Tonight (night.cc).
  void Thin(Day today, bool jump);
  void Record(std::string_view listName, std::vector<SeenFile> files, const std::optional<ListStat>& stat);
  void RecordChanged(std::uint32_t id, std::span<const SeenFile> files);
  void WriteWhole(std::uint32_t id, std::span<const SeenFile> files);
  // A list's history of the nights (their days increasing) that read it:
  // the states in force at them, into `builder`; false when its chain
  // turned out damaged. `last` is the newest day kept.
  bool KeepStates(std::uint32_t id, const std::vector<Day>& nights, history::ListHistoryBuilder& builder, Day& last);
  // The file tonight's records go to: made, with its header, where there is
  // none; its damaged header written again; in memory when tonight is not
  // kept.
  void EnsureFile(std::vector<HistoryNote>& notes);
  void WriteImage();
  std::uint32_t EntryFor(std::string_view listName);
  bool StatMatches(const ListEntry& entry, const FileInfo& file) const;
  ListStat StatOf(const FileInfo* file, std::uint64_t recordsDigest, std::uint64_t countsDigest,
                  std::span<const SeenFile> files) const;
  void DropUnread();
  bool NeedsRewrite() const;
  void AppendCommit();
  void Rewrite();
  void Rollback();
  void Release();

  FileSystem& files_;
  HistoryPaths paths_;
  std::unique_ptr<history::HistoryLock> lock_;
  history::HistoryFile file_;
  bool readable_ = true;
  bool saving_ = false;     // tonight goes on the disk at Commit
  bool converted_ = false;  // read from an older format: written whole at Commit
  bool created_ = false;    // made tonight: removed again when tonight is not kept
  std::vector<std::string> oldSegments_;
  std::uint64_t committedEnd_ = 0;     // the end of the last whole commit
  std::uint64_t lastCommit_ = 0;       // its offset; 0: none
  std::uint64_t liveCommitBytes_ = 0;  // of the commits from the last whole directory on
  std::uint32_t commitsSinceFull_ = 0;
  bool needFull_ = false;       // the next commit names every list (after a recovery)
  bool recovered_ = false;      // the file was walked record by record
  bool headerDamaged_ = false;  // written again before tonight's records
  std::uint64_t rewriteSlack_ = 0;

  std::vector<ListEntry> lists_;                        // by id
  std::unordered_map<std::string, std::uint32_t> ids_;  // the live lists' ids by name
  std::vector<history::NightRecord> nights_;
  std::map<std::string, BulletinEntry, std::less<>> bulletins_;

  std::optional<Day> tonight_;
  bool recording_ = false;
  std::int64_t trustBefore_ = 0;       // a file changed at or after this (ns since 1970) may change again unseen
  std::optional<FatalError> failure_;  // what stopped tonight's recording
  std::vector<HistoryNote> nightNotes_;
  std::map<std::string, std::uint32_t, std::less<>> expected_;  // bases still to come, of lists of several
  std::map<std::string, Waiting, std::less<>> waiting_;
  // Each list's chain as the file's records make it, once a damaged chain
  // had the file walked.
  std::unique_ptr<std::map<std::uint32_t, std::pair<history::ListHead, std::string>>> walked_;
};

}  // namespace zolt
