// Opening the history: its lock, its file, and the directory of its lists,
// nights and bulletins, read from its last commits or, when they cannot be
// read, rebuilt from every record the file holds.
#include "history/store.h"

#include <algorithm>

#include "core/dos_errors.h"
#include "files/replacement_file.h"
#include "history/old_formats.h"
#include "text/text.h"

namespace zolt {
namespace {

using namespace history;

// The largest history read: a larger file is not one of ours.
constexpr std::uint64_t kMaxHistorySize = std::uint64_t{1} << 31;
// Commits read back to the last whole directory, at most.
constexpr int kMostCommitsBack = 64;

// `path` with its extension (after the last "." of its last part) replaced
// by `extension`, or with it added.
std::string WithExtension(std::string_view path, std::string_view extension) {
  // The last separator of either kind bounds the search for a dot: in "a.b/ZOLT" the only dot
  // belongs to the directory, so the whole path stays and the extension is added. A dot that
  // starts the name does not count either, so ".HST" gives ".HST.LCK".
  const std::size_t name = path.find_last_of("/\\") == std::string_view::npos ? 0 : path.find_last_of("/\\") + 1;
  const std::size_t dot = path.find_last_of('.');
  const std::string_view stem = dot != std::string_view::npos && dot > name ? path.substr(0, dot) : path;
  return std::string(stem) + std::string(extension);
}

}  // namespace

// Whole seconds, cut rather than rounded: 1999 ms reads "1 second" and 500 ms "0 seconds".
std::string SecondsText(std::chrono::milliseconds wait) {
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// A detail that holds ": " is taken to name its cause already and goes out as it is; otherwise the
// description of the error's code follows it, or stands alone when the detail is empty.
std::string CauseOf(const FatalError& error) {
  if (error.detail.find(": ") != std::string::npos) return error.detail;
  return error.detail + (error.detail.empty() ? "" : ": ") + std::string(DescribeRuntimeError(error.code));
}

// Builds the names by number alone, in increasing order; whether such a file exists is not looked
// at here.
std::vector<std::string> OldSegmentsBeside(const std::string& file) {
  std::vector<std::string> segments;
  for (std::uint32_t number = 0; number < history::kOldSegments; ++number) {
    segments.push_back(history::OldSegmentPath(file, number));
  }
  return segments;
}

HistoryPaths HistoryPathsFor(std::string_view file) {
  return {std::string(file), WithExtension(file, ".LCK"), WithExtension(file, ".BAD")};
}

History::History(FileSystem& files, HistoryPaths paths)
    : files_(files), paths_(std::move(paths)), file_(files, paths_.file) {}

History::~History() { Rollback(); }

std::unique_ptr<History> History::None(FileSystem& files) {
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<History> history(new History(files, HistoryPathsFor(kHistoryFileName)));
  history->readable_ = false;
  return history;
}

HistoryNote History::Note(std::string headline, std::string detail) const {
  return {std::move(headline), paths_.file, std::move(detail)};
}

// The lock comes before the first look at the file, so a run that will keep its night reads the
// file it is going to append to. A lock that is busy or fails only leaves `saving_` false: the
// history is still loaded, for reading.
std::unique_ptr<History> History::Open(FileSystem& files, const HistoryPaths& paths, const HistoryOptions& options,
                                       std::vector<HistoryNote>& notes) {
  std::unique_ptr<History> history(new History(files, paths));
  history->rewriteSlack_ = options.rewriteSlack;
  if (options.keepNight) {
    history->lock_ = std::make_unique<HistoryLock>(files);
    std::string cause;
    switch (history->lock_->Take(paths.lock, options.wait, cause)) {
      case HistoryLock::Outcome::kTaken: history->saving_ = true; break;
      case HistoryLock::Outcome::kBusy:
        notes.push_back(history->Note(
            "History Not Saved",
            "another run of zolt held it for " + SecondsText(options.wait.limit) + ": this night is not kept"));
        break;
      case HistoryLock::Outcome::kFailed: notes.push_back(history->Note("History Not Saved", cause)); break;
    }
    if (!history->saving_) history->lock_.reset();
  }
  try {
    history->Load(notes);
  } catch (const FatalError& error) {
    notes.push_back(history->Note("History Not Read", CauseOf(error)));
    history->file_.Close();
    history->readable_ = false;
    history->saving_ = false;
    // Whatever Load had filled in by the time it threw is dropped, so that no half-read directory
    // is left to answer from.
    history->lists_.clear();
    history->ids_.clear();
    history->nights_.clear();
    history->bulletins_.clear();
  }
  return history;
}

void History::Load(std::vector<HistoryNote>& notes) {
  FileInfo info;
  if (const int error = files_.GetPathInfo(paths_.file, info); error != 0) {
    FailFile(files_, error, FileOperation::kOpen, paths_.file);
  }
  // A missing file is no error: the history stays readable, empty and, with the lock held, ready
  // to keep tonight.
  if (info.kind == FileKind::kMissing) return;
  if (info.kind != FileKind::kRegular) {
    notes.push_back(Note("History Not Read", "it is not a regular file"));
    readable_ = false;
    saving_ = false;
    lock_.reset();
    return;
  }
  OpenFile(saving_, notes);
  const std::uint64_t size = file_.size();
  // An empty file counts as a new history, with `committedEnd_` still 0.
  if (size == 0) return;
  if (size > kMaxHistorySize) return SetAside("larger than a history can be", notes);
  std::string header;
  const bool whole = file_.Read(0, static_cast<std::size_t>(std::min<std::uint64_t>(size, kFileHeaderSize)), header);
  // Old formats are recognized before the version is looked at, since they are loaded by a path of
  // their own.
  if (whole && OldHeaderVersion(AsBytes(header))) return LoadOld(size, notes);
  const std::optional<std::uint32_t> version = whole ? HeaderVersion(AsBytes(header)) : std::nullopt;
  if (version && *version > kVersion) {
    // A later zolt's: neither read nor touched.
    file_.Close();
    readable_ = false;
    saving_ = false;
    lock_.reset();
    notes.push_back(Note("History Not Read", "of version " + std::to_string(*version) +
                                                 ", written by a later zolt; this one reads version " +
                                                 std::to_string(kVersion)));
    return;
  }
  // An unreadable header leaves `version` empty, which equals no version, so the commits are not
  // tried and Recover takes over, as it does when LoadFromCommits returns false.
  if (version == kVersion && LoadFromCommits()) {
    DropUnknownFromNights();
    return;
  }
  Recover(notes);
}

// Leaves `file_` attached, for update if asked and possible, otherwise for reading. Being refused
// the update costs only tonight's saving; failing to open for reading ends the load through
// FailFile.
void History::OpenFile(bool forUpdate, std::vector<HistoryNote>& notes) {
  FileHandle handle = -1;
  if (forUpdate) {
    std::string resolved;
    int error = files_.Resolve(paths_.file, resolved);
    if (error == 0) error = files_.OpenUpdate(resolved, false, handle);
    if (error == 0) {
      FileInfo info;
      if (const int failed = files_.GetHandleInfo(handle, info); failed != 0) {
        // Until AttachDisk takes the handle, closing it is up to this function, and it has to
        // happen before FailFile leaves by throwing.
        files_.Close(handle);
        FailFile(files_, failed, FileOperation::kRead, paths_.file);
      }
      file_.AttachDisk(handle, info.size, true);
      return;
    }
    const FatalError refused{files_.DosError(error, FileOperation::kOpen, paths_.file), "opening " + paths_.file};
    notes.push_back(Note("History Not Saved", CauseOf(refused)));
    saving_ = false;
    lock_.reset();
  }
  if (const int error = files_.OpenRead(paths_.file, handle); error != 0) {
    FailFile(files_, error, FileOperation::kOpen, paths_.file);
  }
  FileInfo info;
  if (const int error = files_.GetHandleInfo(handle, info); error != 0) {
    files_.Close(handle);
    FailFile(files_, error, FileOperation::kRead, paths_.file);
  }
  file_.AttachDisk(handle, info.size, false);
}

// Follows the commits back from the trailer at the file's end to the newest whole directory, then
// applies them forward. No member is changed before that chain has proved complete, so a false
// return hands Recover an untouched directory.
bool History::LoadFromCommits() {
  const std::uint64_t size = file_.size();
  if (size == kFileHeaderSize) {
    committedEnd_ = size;
    return true;
  }
  std::string trailer;
  // The size is tested first because `size - kTrailerSize` would wrap round on a shorter file. The
  // trailer is 8 bytes of the last commit's offset, then the mark.
  if (size < kFileHeaderSize + kRecordHeaderSize + kTrailerSize ||
      !file_.Read(size - kTrailerSize, kTrailerSize, trailer) || trailer.substr(8) != kTrailerMark) {
    return false;
  }
  std::vector<std::pair<history::Commit, std::uint64_t>> commits;  // newest first, with their record's size
  std::uint64_t at = GetU64(AsBytes(trailer).data());
  std::uint64_t limit = size;
  std::string payload;
  for (int step = 0; step < kMostCommitsBack; ++step) {
    const std::optional<RecordHead> head = file_.ReadRecord(at, limit, payload);
    // The newest commit must end exactly at the file's end; bytes after it, or a trailer pointing
    // at some other record, mean the file cannot be read this way.
    if (!head || head->kind != Kind::kCommit || (step == 0 && at + kRecordHeaderSize + head->size != size)) {
      return false;
    }
    std::optional<history::Commit> commit = DecodeCommit(AsBytes(payload), at);
    if (!commit || at < kFileHeaderSize) return false;
    const bool full = commit->full;
    const std::uint64_t previous = commit->previous;
    commits.emplace_back(std::move(*commit), kRecordHeaderSize + head->size);
    if (full) break;
    if (previous == 0) return false;
    // The next read is bounded by the start of the commit just read, as an older commit lies
    // before a newer one.
    limit = at;
    at = previous;
  }
  // Reached without a whole directory when the loop ran out of steps: 64 commits read and none of
  // them full.
  if (!commits.back().first.full) return false;
  lastCommit_ = GetU64(AsBytes(trailer).data());
  liveCommitBytes_ = 0;
  // Oldest first, so that a later edit of a list or bulletin overrides an earlier one.
  for (auto commit = commits.rbegin(); commit != commits.rend(); ++commit) {
    Apply(commit->first);
    liveCommitBytes_ += commit->second;
  }
  // The full commit itself is not counted: one full commit and two after it give 2.
  commitsSinceFull_ = static_cast<std::uint32_t>(commits.size() - 1);
  committedEnd_ = size;
  return true;
}

// Lists and bulletins are edited in place, while the nights are replaced whole by each commit. A
// list's id is its index in `lists_`, so every edit's id must lie within the size set here.
void History::Apply(const history::Commit& commit) {
  if (commit.full) {
    lists_.clear();
    ids_.clear();
    bulletins_.clear();
  }
  nights_ = commit.nights;
  if (lists_.size() < commit.nextId) lists_.resize(commit.nextId);
  for (const ListEdit& edit : commit.lists) {
    ListEntry& entry = lists_[edit.id];
    if (edit.removed) {
      if (entry.live) ids_.erase(entry.name);
      // The slot is emptied, not taken out, because removing it would shift the ids of the lists
      // behind it.
      entry = ListEntry{};
      continue;
    }
    if (edit.name) {
      // The old name leaves `ids_` before `entry.name` is overwritten; afterwards the key to erase
      // would be lost.
      if (entry.live) ids_.erase(entry.name);
      entry.name = *edit.name;
      entry.live = true;
      ids_[entry.name] = edit.id;
    }
    if (!entry.live) continue;  // an edit of a list the directory does not know
    if (edit.head) entry.head = *edit.head;
    if (edit.stat) {
      entry.stat = *edit.stat;
      entry.statKnown = true;
    }
  }
  for (const BulletinEdit& edit : commit.bulletins) {
    if (edit.at == 0) {
      bulletins_.erase(edit.name);
    } else {
      // Only the record's place is known here; its content stays unset until it is read or
      // recorded.
      bulletins_[edit.name] = BulletinEntry{edit.at, edit.size, edit.day, false, std::nullopt};
    }
  }
}

// The lists are settled first, since the nights are then checked against which of them are still
// live.
void History::DropUnknownFromNights() {
  // A list with no record, or two of one name, is no list; nights read only lists.
  for (std::uint32_t id = 0; id < lists_.size(); ++id) {
    ListEntry& entry = lists_[id];
    const auto named = entry.live ? ids_.find(entry.name) : ids_.end();
    // Of two live lists with one name, `ids_` holds the id named last: if 3 and then 7 took the
    // name, entry 3 is dropped and 7 stays.
    if (entry.live && (entry.head.at == 0 || named == ids_.end() || named->second != id)) entry = ListEntry{};
  }
  for (NightRecord& night : nights_) {
    // The ids are gathered first and erased afterwards, so that the set is not changed while
    // ForEach walks it.
    std::vector<std::uint32_t> gone;
    night.read.ForEach([&](std::uint32_t id) {
      if (id >= lists_.size() || !lists_[id].live) gone.push_back(id);
    });
    for (const std::uint32_t id : gone) night.read.Erase(id);
  }
}

// A failure here becomes a note and is not passed on, so the history can still be opened when the
// damaged bytes cannot be kept.
void History::KeepAside(std::string_view bytes, std::vector<HistoryNote>& notes) {
  try {
    ReplacementFile kept(files_, paths_.kept);
    kept.Write(bytes);
    kept.Commit();
  } catch (const FatalError& error) {
    notes.push_back(
        Note("History Damage Not Kept", "the bytes cut off could not go to " + paths_.kept + ": " + CauseOf(error)));
  }
}

void History::SetAside(std::string_view why, std::vector<HistoryNote>& notes) {
  // Closed before the rename, which Windows may refuse for an open file.
  file_.Close();
  // A run that is not saving must leave the file where it is, so the history is merely unreadable
  // to it.
  if (!saving_) {
    readable_ = false;
    notes.push_back(Note("History Not Read", std::string(why)));
    return;
  }
  if (const int error = files_.Rename(paths_.file, paths_.kept); error != 0) {
    const FatalError failed{files_.DosError(error, FileOperation::kReplace, paths_.file),
                            "keeping it as " + paths_.kept};
    notes.push_back(Note("History Not Read", std::string(why) + "; " + CauseOf(failed)));
    // The file still lies under its own name, so saving is turned off to keep tonight's records
    // from going there.
    readable_ = false;
    saving_ = false;
    lock_.reset();
    return;
  }
  // `readable_` and `saving_` both stay true: the run goes on with an empty history and can keep
  // tonight as its first night.
  notes.push_back(Note("History Damaged",
                       std::string(why) + "; kept as " + paths_.kept + ", the history starts again with this run"));
}

}  // namespace zolt
