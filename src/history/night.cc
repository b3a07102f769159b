// Tonight: the clock checked, the nights thinned, each list the scan reads
// recorded (nothing for a list as it was, its changes or its whole history
// for one that changed), the bulletins, and the commit that makes it all
// count, or the whole file written again when it holds more dead than live.
#include <algorithm>
#include <chrono>
#include <limits>

#include "files/replacement_file.h"
#include "history/digests.h"
#include "history/image.h"
#include "history/store.h"

namespace zolt {

using namespace history;

namespace {

constexpr int kDailyDays = 14;
constexpr int kWeeklyDays = 91;
constexpr int kLongestHot = 90;
// A night more than this after the one before may be a wrong clock: the
// nights before it stay as they are until it is this old.
constexpr int kJumpDays = 7;
constexpr int kConfirmDays = 14;
// A list's chain of changes is written whole again once this long.
constexpr std::uint32_t kLongestChain = 16;
// Every this many commits, one names every list.
constexpr std::uint32_t kFullEvery = 30;
// A file changed this close to the run's start may change again within the
// same tick of its clock (two seconds on FAT).
constexpr std::int64_t kClockTick = 2'000'000'000;

// Which of `days` (increasing) stay beside a night of `today`: those of the
// last 14 days; of those up to 91 days old, the newest of each week (weeks
// from 1970-01-01); and the newest at least 90 days old, so that the longest
// hot period always finds its night.
std::vector<bool> KeptDays(std::span<const Day> days, Day today) {
  std::vector<bool> kept(days.size(), false);
  for (std::size_t i = 0; i < days.size(); ++i) {
    const std::int64_t age = std::int64_t{today} - days[i];
    if (age <= 0 || age > kWeeklyDays) continue;
    if (age <= kDailyDays) {
      kept[i] = true;
      continue;
    }
    kept[i] = i + 1 == days.size() || days[i + 1] / 7 != days[i] / 7 || std::int64_t{today} - days[i + 1] <= kDailyDays;
  }
  for (std::size_t i = days.size(); i-- > 0;) {
    if (std::int64_t{today} - days[i] >= kLongestHot) {
      kept[i] = true;
      break;
    }
  }
  return kept;
}

// The files of a state: its keys that count above 0.
State FilesOf(std::span<const SeenFile> state) {
  State files;
  files.reserve(state.size());
  for (const SeenFile& file : state) {
    if (file.downloads != 0) files.push_back(file);
  }
  return files;
}

bool SameFiles(std::span<const SeenFile> a, std::span<const SeenFile> b) {
  auto ia = a.begin();
  auto ib = b.begin();
  for (;;) {
    while (ia != a.end() && ia->downloads == 0) ++ia;
    while (ib != b.end() && ib->downloads == 0) ++ib;
    if (ia == a.end() || ib == b.end()) return ia == a.end() && ib == b.end();
    if (!SameKey(*ia, *ib) || ia->downloads != ib->downloads) return false;
    ++ia;
    ++ib;
  }
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool History::BeginNight(Day today, std::vector<HistoryNote>& notes) {
  if (!readable_ || today < 0) return false;
  if (!nights_.empty() && today < nights_.back().day) {
    const auto first =
        std::find_if(nights_.begin(), nights_.end(), [&](const NightRecord& n) { return n.day > today; });
    const bool wrongClock = first->jump || (first != nights_.begin() && first->day > (first - 1)->day + kJumpDays);
    if (!wrongClock) {
      notes.push_back(Note("History Not Saved", "the date is before the newest night in the history, " +
                                                    DayText(nights_.back().day) + ": this night is not kept"));
      return false;
    }
    for (auto night = first; night != nights_.end(); ++night) {
      notes.push_back(Note("History Night Dropped", "the night of " + DayText(night->day) +
                                                        " is after today's date, so the clock was wrong then"));
    }
    nights_.erase(first, nights_.end());
  }
  const bool jump = !nights_.empty() && today > nights_.back().day + kJumpDays;
  Thin(today, jump);
  if (nights_.empty() || nights_.back().day != today) nights_.push_back({today, jump, {}});
  for (auto bulletin = bulletins_.begin(); bulletin != bulletins_.end(); ++bulletin) {
    const std::int64_t age = std::int64_t{today} - bulletin->second.day;
    if (bulletin->second.at != 0 && (age < 0 || age > kWeeklyDays)) {
      bulletin->second = BulletinEntry{0, 0, 0, true, std::nullopt};
    }
  }
  tonight_ = today;
  recording_ = true;
  const auto now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
  trustBefore_ = static_cast<std::int64_t>(now.count()) - kClockTick;
  EnsureFile(notes);
  return true;
}

void History::Thin(Day today, bool jump) {
  // The nights before a jump that is not yet old enough to trust stay as
  // they are: a wrong clock must not thin them away.
  std::size_t frozen = jump ? nights_.size() : 0;
  for (std::size_t i = 0; i < nights_.size(); ++i) {
    if (nights_[i].jump && std::int64_t{today} - nights_[i].day < kConfirmDays) frozen = std::max(frozen, i);
  }
  std::vector<Day> days;
  for (std::size_t i = frozen; i < nights_.size(); ++i) days.push_back(nights_[i].day);
  const std::vector<bool> kept = KeptDays(days, today);
  std::vector<NightRecord> thinned(nights_.begin(), nights_.begin() + static_cast<std::ptrdiff_t>(frozen));
  for (std::size_t i = frozen; i < nights_.size(); ++i) {
    // Tonight's own night (a second run today) is merged into, not dropped.
    if (kept[i - frozen] || nights_[i].day == today) thinned.push_back(std::move(nights_[i]));
  }
  nights_ = std::move(thinned);
}

void History::EnsureFile(std::vector<HistoryNote>& notes) {
  if (converted_) return;
  if (!saving_) {
    // Tonight's records go to memory, after a header as in a file: an
    // offset of 0 names no record.
    if (file_.size() == 0) file_.AttachImage(FileHeader());
    return;
  }
  try {
    if (!file_.onDisk()) {
      std::string resolved;
      FileHandle handle = -1;
      int error = files_.Resolve(paths_.file, resolved);
      if (error == 0) error = files_.OpenUpdate(resolved, true, handle);
      if (error != 0) FailFile(files_, error, FileOperation::kOpen, paths_.file);
      FileInfo info;
      if (const int failed = files_.GetHandleInfo(handle, info); failed != 0) {
        files_.Close(handle);
        FailFile(files_, failed, FileOperation::kRead, paths_.file);
      }
      file_.AttachDisk(handle, info.size, true);
      created_ = true;
      headerDamaged_ = info.size != 0;  // a file made meanwhile is not one of ours to read: start it afresh
      if (headerDamaged_) file_.Truncate(0);
      committedEnd_ = 0;
      lastCommit_ = 0;
    }
    if (file_.size() == 0 || headerDamaged_) {
      file_.Overwrite(0, FileHeader());
      headerDamaged_ = false;
    }
    committedEnd_ = std::max<std::uint64_t>(committedEnd_, kFileHeaderSize);
  } catch (const FatalError& error) {
    notes.push_back(Note("History Not Saved", CauseOf(error)));
    saving_ = false;
    lock_.reset();
    if (file_.onDisk()) {
      file_.StopWriting();
    } else {
      file_.AttachImage(FileHeader());
      committedEnd_ = kFileHeaderSize;
    }
  }
}

std::uint32_t History::EntryFor(std::string_view listName) {
  if (const std::optional<std::uint32_t> id = IdOf(listName)) return *id;
  const auto id = static_cast<std::uint32_t>(lists_.size());
  ListEntry& entry = lists_.emplace_back();
  entry.name = std::string(listName);
  entry.live = true;
  entry.named = true;
  entry.changed = true;
  ids_[entry.name] = id;
  return id;
}

bool History::StatMatches(const ListEntry& entry, const FileInfo& file) const {
  return entry.statKnown && entry.stat.trusted && !entry.stat.repeats && entry.stat.countsDigest != 0 &&
         entry.head.at != 0 && entry.head.day <= *tonight_ && file.modified != 0 && entry.stat.size == file.size &&
         entry.stat.modified == file.modified;
}

ListStat History::StatOf(const FileInfo* file, std::uint64_t recordsDigest, std::uint64_t countsDigest,
                         std::span<const SeenFile> files) const {
  ListStat stat;
  if (file != nullptr) {
    stat.size = file->size;
    stat.modified = file->modified;
    stat.trusted = file->modified != 0 && file->modified < trustBefore_;
  }
  stat.countsDigest = countsDigest;
  stat.recordsDigest = recordsDigest;
  stat.repeats = std::any_of(files.begin(), files.end(), [](const SeenFile& f) { return f.ordinal > 0; });
  return stat;
}

void History::ExpectBases(std::span<const std::string> listNames) {
  std::vector<std::string> names(listNames.begin(), listNames.end());
  std::sort(names.begin(), names.end());
  expected_.clear();
  for (std::size_t i = 0; i < names.size();) {
    std::size_t j = i + 1;
    while (j < names.size() && names[j] == names[i]) ++j;
    if (j - i > 1) expected_.emplace(names[i], static_cast<std::uint32_t>(j - i));
    i = j;
  }
}

bool History::NeedsFiles(std::string_view listName, const FileInfo& file) {
  if (!recording_ || failure_) return false;
  if (expected_.contains(listName)) return true;
  const std::optional<std::uint32_t> id = IdOf(listName);
  return !id || !StatMatches(lists_[*id], file);
}

bool History::AddUnchanged(std::string_view listName, const FileInfo& file, std::uint64_t countsDigest) {
  if (!recording_ || failure_) return true;
  if (NeedsFiles(listName, file)) return false;
  const std::uint32_t id = *IdOf(listName);
  ListEntry& entry = lists_[id];
  if (countsDigest != entry.stat.countsDigest) return false;
  if (!entry.tonight) nights_.back().read.Insert(id);
  entry.tonight = true;
  return true;
}

void History::AddBase(std::string_view listName, std::vector<SeenFile> files, const FileInfo* file,
                      std::uint64_t recordsDigest, std::uint64_t countsDigest) {
  if (!recording_ || failure_) return;
  const auto expected = expected_.find(listName);
  if (expected == expected_.end()) {
    const ListStat stat = StatOf(file, recordsDigest, countsDigest, files);
    Record(listName, std::move(files), stat);
    return;
  }
  // One base of a list of several (its ordinals go on from the earlier
  // bases' already): its files go in with theirs.
  Waiting& held = waiting_[std::string(listName)];
  held.files.insert(held.files.end(), files.begin(), files.end());
  std::sort(held.files.begin(), held.files.end());
  held.recordsDigest = held.bases == 0 ? recordsDigest : CombineDigests(held.recordsDigest, recordsDigest);
  ++held.bases;
  if (--expected->second > 0) return;
  Waiting all = std::move(held);
  waiting_.erase(std::string(listName));
  expected_.erase(expected);
  Record(listName, std::move(all.files), StatOf(nullptr, all.recordsDigest, 0, all.files));
}

void History::Finish() {
  std::map<std::string, Waiting, std::less<>> waiting = std::move(waiting_);
  waiting_.clear();
  expected_.clear();
  for (auto& [name, held] : waiting)
    Record(name, std::move(held.files), StatOf(nullptr, held.recordsDigest, 0, held.files));
}

void History::Record(std::string_view listName, std::vector<SeenFile> files, const std::optional<ListStat>& stat) {
  if (failure_) return;
  try {
    const std::uint32_t id = EntryFor(listName);
    if (lists_[id].tonight) return;  // its files went in under an earlier base
    lists_[id].tonight = true;
    nights_.back().read.Insert(id);
    const ListEntry& entry = lists_[id];
    const bool same = entry.head.at != 0 && entry.statKnown && stat && stat->recordsDigest != 0 &&
                      stat->recordsDigest == entry.stat.recordsDigest && entry.head.day <= *tonight_;
    if (!same) RecordChanged(id, files);
    ListEntry& now = lists_[id];
    const ListStat kept = stat.value_or(ListStat{});
    if (!now.statKnown || !(now.stat == kept)) {
      now.stat = kept;
      now.statKnown = true;
      now.changed = true;
    }
  } catch (const FatalError& error) {
    failure_ = error;
  }
}

void History::RecordChanged(std::uint32_t id, std::span<const SeenFile> files) {
  const ListHead head = lists_[id].head;
  if (head.at == 0 || head.chainLength >= kLongestChain || head.day > *tonight_) return WriteWhole(id, files);
  State last;
  if (!ForEachState(
          id, [](Day, const State&) {}, &last) ||
      lists_[id].head.at == 0)
    return WriteWhole(id, files);
  if (SameFiles(last, files)) return;
  std::string changes;
  PutChanges(changes, last, files);
  ListRecordHead list;
  list.id = id;
  list.name = lists_[id].name;
  list.previous = lists_[id].head.at;
  list.day = *tonight_;
  const std::string payload = ListChangesPayload(list, changes, StateDigest(files));
  const std::uint64_t at = file_.Append(Kind::kListChanges, payload);
  ListHead& now = lists_[id].head;
  now = ListHead{at, now.chainLength + 1, now.chainBytes + kRecordHeaderSize + payload.size(), *tonight_};
  lists_[id].changed = true;
}

bool History::KeepStates(std::uint32_t id, const std::vector<Day>& nights, ListHistoryBuilder& builder, Day& last) {
  // A state is kept when some night reads it: the night is on or after its
  // day and before the next state's. The one before is held until the next
  // comes, to know.
  std::optional<std::pair<Day, State>> held;
  auto keep = [&](Day until) {
    if (!held) return;
    const auto night = std::lower_bound(nights.begin(), nights.end(), held->first);
    if (night != nights.end() && *night < until) {
      builder.Add(held->first, FilesOf(held->second));
      last = held->first;
    }
  };
  const bool whole = ForEachState(id, [&](Day day, const State& state) {
    if (held) keep(day);
    held.emplace(day, state);
  });
  if (!whole) return false;
  keep(std::numeric_limits<Day>::max());
  return true;
}

void History::WriteWhole(std::uint32_t id, std::span<const SeenFile> files) {
  // The nights before tonight's that read the list keep the states they read.
  std::vector<Day> nights;
  for (std::size_t n = 0; n + 1 < nights_.size(); ++n) {
    if (nights_[n].read.Contains(id) && nights_[n].day < *tonight_) nights.push_back(nights_[n].day);
  }
  std::string payload;
  if (!nights.empty() && lists_[id].head.at != 0) {
    ListHistoryBuilder builder(id, lists_[id].name);
    Day last = 0;
    if (KeepStates(id, nights, builder, last) && builder.states() > 0) {
      builder.Add(*tonight_, FilesOf(files));
      payload = builder.Finish();
    }
  }
  // A list new to the history (every list, the first night) has tonight's state alone.
  if (payload.empty()) payload = WholeHistoryPayload(id, lists_[id].name, *tonight_, files);
  const std::uint64_t at = file_.Append(Kind::kListHistory, payload);
  lists_[id].head = ListHead{at, 1, kRecordHeaderSize + payload.size(), *tonight_};
  lists_[id].changed = true;
}

void History::RecordBulletin(std::string_view configuration, ListedBulletin listed) {
  BulletinEntry& entry = bulletins_[std::string(configuration)];
  if (recording_ && !failure_) {
    try {
      (void)LastBulletin(configuration);  // its rows, to be named again when they are the same
      // A bulletin of the same files as the last one names that one's rows
      // rather than writing them again.
      BulletinRecord record{std::string(configuration), listed, 0};
      std::uint32_t rowsSize = 0;
      if (entry.listed && entry.rowsAt != 0 && entry.listed->rowDigests == listed.rowDigests) {
        record.rowsAt = entry.rowsAt;
        rowsSize = entry.rowsAt == entry.at ? entry.size : entry.rowsSize;
      }
      const std::string payload = BulletinPayload(record);
      entry.at = file_.Append(Kind::kBulletin, payload);
      entry.size = static_cast<std::uint32_t>(kRecordHeaderSize + payload.size());
      entry.rowsAt = record.rowsAt != 0 ? record.rowsAt : entry.at;
      entry.rowsSize = record.rowsAt != 0 ? rowsSize : 0;
      entry.day = listed.day;
      entry.changed = true;
    } catch (const FatalError& error) {
      failure_ = error;
    }
  }
  entry.listed = std::move(listed);
}

void History::DropUnread() {
  std::vector<bool> read(lists_.size(), false);
  for (const NightRecord& night : nights_) {
    night.read.ForEach([&](std::uint32_t id) { read[id] = true; });
  }
  for (std::uint32_t id = 0; id < lists_.size(); ++id) {
    ListEntry& entry = lists_[id];
    if (!entry.live || read[id]) continue;
    ids_.erase(entry.name);
    const bool known = !entry.named;
    entry = ListEntry{};
    entry.changed = known;  // a commit that knew it is told it is gone
  }
}

bool History::NeedsRewrite() const {
  std::uint64_t live = kFileHeaderSize + liveCommitBytes_;
  for (const ListEntry& entry : lists_) {
    if (entry.live) live += entry.head.chainBytes;
  }
  for (const auto& [name, bulletin] : bulletins_) {
    if (bulletin.at != 0) live += bulletin.size + bulletin.rowsSize;
  }
  const std::uint64_t size = file_.size();
  return size > live && size - live > 2 * live + rewriteSlack_;
}

void History::AppendCommit() {
  history::Commit commit;
  commit.day = *tonight_;
  commit.full = needFull_ || lastCommit_ == 0 || commitsSinceFull_ + 1 >= kFullEvery;
  commit.previous = lastCommit_;
  commit.nights = nights_;
  commit.nextId = static_cast<std::uint32_t>(lists_.size());
  for (std::uint32_t id = 0; id < lists_.size(); ++id) {
    const ListEntry& entry = lists_[id];
    if (!commit.full && !entry.changed) continue;
    if (!entry.live) {
      if (!commit.full) commit.lists.push_back(ListEdit{id, true, std::nullopt, std::nullopt, std::nullopt});
      continue;
    }
    ListEdit edit{id, false, std::nullopt, entry.head, std::nullopt};
    if (commit.full || entry.named) edit.name = entry.name;
    if (entry.statKnown) edit.stat = entry.stat;
    commit.lists.push_back(std::move(edit));
  }
  for (const auto& [name, bulletin] : bulletins_) {
    if (commit.full ? bulletin.at != 0 : bulletin.changed) {
      commit.bulletins.push_back({name, bulletin.at, bulletin.size + bulletin.rowsSize, bulletin.day});
    }
  }
  const std::uint64_t at = file_.size();
  const std::string payload = CommitPayload(commit, at);
  file_.Append(Kind::kCommit, payload);
  file_.Sync();
  if (created_ && file_.appendsToDisk()) {
    // A file made tonight is there after a power cut only once its directory says so.
    if (const int error = files_.SyncDirectory(DirectoryOf(paths_.file)); error != 0) {
      FailFile(files_, error, FileOperation::kWrite, paths_.file);
    }
    created_ = false;
  }
  lastCommit_ = at;
  committedEnd_ = file_.size();
  const std::uint64_t bytes = kRecordHeaderSize + payload.size();
  liveCommitBytes_ = commit.full ? bytes : liveCommitBytes_ + bytes;
  commitsSinceFull_ = commit.full ? 0 : commitsSinceFull_ + 1;
  needFull_ = false;
  for (ListEntry& entry : lists_) entry.changed = entry.named = false;
  for (auto& [name, bulletin] : bulletins_) bulletin.changed = false;
  std::erase_if(bulletins_, [](const auto& named) { return named.second.at == 0; });
}

void History::Rewrite() {
  ReplacementFile out(files_, paths_.file);
  ImageWriter image([&](std::string_view bytes) { out.Write(bytes); });
  // Lists by name, numbered afresh.
  std::vector<std::pair<std::string, std::uint32_t>> byName(ids_.begin(), ids_.end());
  std::sort(byName.begin(), byName.end());
  std::vector<std::uint32_t> renumbered(lists_.size(), std::numeric_limits<std::uint32_t>::max());
  for (const auto& [name, id] : byName) {
    std::vector<Day> nights;
    for (const NightRecord& night : nights_) {
      if (night.read.Contains(id)) nights.push_back(night.day);
    }
    ListHistoryBuilder builder(image.NextId(), name);
    Day last = 0;
    if (!KeepStates(id, nights, builder, last) || builder.states() == 0) continue;
    const std::uint32_t next = image.NextId();
    if (image.AddList(name, builder, last, lists_[id].statKnown ? &lists_[id].stat : nullptr)) renumbered[id] = next;
  }
  for (const auto& [name, bulletin] : bulletins_) {
    if (bulletin.at == 0 && !bulletin.listed) continue;
    if (std::optional<ListedBulletin> listed = LastBulletin(name)) image.AddBulletin({name, std::move(*listed)});
  }
  std::vector<NightRecord> nights;
  for (const NightRecord& night : nights_) {
    std::vector<std::uint32_t> ids;
    night.read.ForEach([&](std::uint32_t id) {
      if (renumbered[id] != std::numeric_limits<std::uint32_t>::max()) ids.push_back(renumbered[id]);
    });
    std::sort(ids.begin(), ids.end());
    nights.push_back({night.day, night.jump, IdSet::Of(ids)});
  }
  image.Finish(*tonight_, std::move(nights));
  file_.Close();  // the old file goes once renamed over: nothing may hold it open
  out.Commit();
  if (const int error = files_.SyncDirectory(DirectoryOf(paths_.file)); error != 0) {
    FailFile(files_, error, FileOperation::kReplace, paths_.file);
  }
}

void History::WriteImage() {
  AppendCommit();  // into the image, in memory
  ReplacementFile out(files_, paths_.file);
  out.Write(file_.overlay());
  out.Commit();
  if (const int error = files_.SyncDirectory(DirectoryOf(paths_.file)); error != 0) {
    FailFile(files_, error, FileOperation::kReplace, paths_.file);
  }
  // The older format's segments go only once the new file is in place for good.
  for (const std::string& segment : oldSegments_) (void)files_.Remove(segment);
  oldSegments_.clear();
}

void History::Commit(std::vector<HistoryNote>& notes) {
  if (recording_ && saving_) {
    try {
      if (failure_) throw *failure_;
      DropUnread();
      if (converted_) {
        WriteImage();
      } else {
        AppendCommit();
      }
    } catch (const FatalError& error) {
      notes.push_back(Note("History Not Saved", CauseOf(error)));
      Rollback();
      recording_ = false;
    }
    // Tonight is kept: writing the file whole again only saves room, and
    // a failure there loses nothing.
    if (recording_ && !converted_ && NeedsRewrite()) {
      try {
        Rewrite();
      } catch (const FatalError& error) {
        notes.push_back(Note("History Not Compacted", CauseOf(error)));
      }
    }
  }
  recording_ = false;
  Release();
  notes.insert(notes.end(), nightNotes_.begin(), nightNotes_.end());
  nightNotes_.clear();
}

void History::Rollback() {
  if (!recording_ || !saving_ || !file_.onDisk() || !file_.appendsToDisk()) return;
  if (created_) {
    // Nothing of it was ever kept: it goes, as if the run had not come.
    file_.Close();
    std::string resolved;
    if (files_.Resolve(paths_.file, resolved) == 0) (void)files_.Remove(resolved);
    return;
  }
  try {
    if (file_.size() > committedEnd_) file_.Truncate(committedEnd_);
  } catch (const FatalError&) {
    // Left as it is: the next run cuts off what followed the last commit.
  }
}

void History::Release() {
  file_.Close();
  lock_.reset();
}

}  // namespace zolt
