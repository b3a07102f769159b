// What a run asks of the history: a list's states along its chain of
// records, what a hot bulletin ranks against, the pictures' series, and a
// configuration's last bulletin.
#include <algorithm>

#include "history/store.h"

namespace zolt {

using namespace history;

std::optional<std::uint32_t> History::IdOf(std::string_view listName) const {
  const auto found = ids_.find(std::string(listName));
  if (found == ids_.end()) return std::nullopt;
  return found->second;
}

std::vector<Day> History::Days() const {
  std::vector<Day> days;
  days.reserve(nights_.size());
  for (const NightRecord& night : nights_) days.push_back(night.day);
  return days;
}

// Fills the chain newest first, from the head back through each record's `previous`. On false the
// chain may hold the records read so far, so it is of use only after true.
bool History::ReadChain(const ListHead& head, std::vector<ChainRecord>& chain) {
  chain.clear();
  std::uint64_t at = head.at;
  for (std::uint32_t step = 0; step < head.chainLength; ++step) {
    ChainRecord& record = chain.emplace_back();
    record.at = at;
    const std::optional<RecordHead> found = file_.ReadRecord(at, file_.size(), record.payload);
    if (!found || (found->kind != Kind::kListHistory && found->kind != Kind::kListChanges)) return false;
    record.kind = found->kind;
    record.bytes = kRecordHeaderSize + found->size;
    Reader in(AsBytes(record.payload));
    ListRecordHead list;
    if (!GetListHead(in, found->kind, list)) return false;
    // A whole history starts a chain, so it must come exactly at the last step the head counts;
    // meeting it sooner means the head and the records disagree.
    if (found->kind == Kind::kListHistory) return step + 1 == head.chainLength;
    // Each step must go to a lower offset, which keeps a wrong `previous` from leading the walk
    // round in a circle.
    if (list.previous >= at) return false;
    at = list.previous;
  }
  return false;
}

// Visits the states oldest first. False may come after some visits, so a caller that needs the
// whole history has to look at the result. Later records are decoded into the same State, so a
// visitor that wants to keep one must copy it.
bool History::ForEachState(std::uint32_t id, const std::function<void(Day, const State&)>& visit, State* last) {
  std::vector<ChainRecord> chain;
  if (last != nullptr) last->clear();
  for (int attempt = 0;; ++attempt) {
    // A list without a record is a success with no visit, and leaves `last` empty.
    if (lists_[id].head.at == 0) return true;
    if (ReadChain(lists_[id].head, chain)) break;
    // A record of the chain cannot be read: the list goes back to the last
    // of its records that can, found by walking the file.
    const ListHead before = lists_[id].head;
    RepairChain(id);
    // A repair that moved the head earns one more read. A head that did not move, or a second
    // failure, ends the attempt.
    if (attempt > 0 || lists_[id].head == before) return false;
  }
  // Oldest first. A record that does not hold together (its checksum right,
  // its contents not: never written so) ends the chain at the one before it.
  State state;
  ListHead good;
  // The chain is newest first and changes apply to the state before them, so it is walked from the
  // back.
  for (std::size_t r = chain.size(); r-- > 0;) {
    Reader in(AsBytes(chain[r].payload));
    ListRecordHead list;
    bool whole = GetListHead(in, chain[r].kind, list);
    Day newest = list.day;
    if (whole && chain[r].kind == Kind::kListHistory) {
      whole = DecodeListHistory(in, list.states, list.day, state, [&](Day day, const State& at) {
        newest = day;
        visit(day, at);
      });
    } else if (whole) {
      whole = DecodeListChanges(in, state);
      if (whole) visit(list.day, state);
    }
    if (!whole) {
      TruncateChain(id, good);
      return false;
    }
    // Describes the chain as if it ended here, ready for TruncateChain. After records of 900 and
    // 60 bytes it has length 2 and 960 bytes; if the third then fails, the list goes back to that.
    good = ListHead{chain[r].at, good.chainLength + 1, good.chainBytes + chain[r].bytes, newest};
  }
  if (last != nullptr) *last = std::move(state);
  return true;
}

Baseline History::BaselineFor(Day today, int days) {
  Baseline baseline;
  baseline.history_ = this;
  // In 64 bits, so that taking the days off cannot overflow Day. With today 100 and 7 days the
  // cutoff is 93, and of nights 90, 93 and 95 the one of day 93 is taken: the search runs from the
  // newest back.
  const std::int64_t cutoff = std::int64_t{today} - days;
  const auto night =
      std::find_if(nights_.rbegin(), nights_.rend(), [&](const NightRecord& n) { return n.day <= cutoff; });
  // Without a night old enough, the baseline goes back with neither a night nor lists.
  if (night == nights_.rend()) return baseline;
  baseline.night_ = night->day;
  for (std::uint32_t id = 0; id < lists_.size(); ++id) {
    if (lists_[id].live && night->read.Contains(id)) baseline.lists_.insert(lists_[id].name);
  }
  return baseline;
}

bool Baseline::Settled(std::string_view listName) const {
  if (!Holds(listName) || history_ == nullptr) return false;
  const std::optional<std::uint32_t> id = history_->IdOf(listName);
  // The list's newest state is no later than the baseline's night, so nothing has changed in it
  // since.
  return id && history_->lists_[*id].head.day <= *night_;
}

const std::vector<SeenFile>* Baseline::Find(std::string_view listName) const {
  if (!Holds(listName) || history_ == nullptr) return nullptr;
  const std::optional<std::uint32_t> id = history_->IdOf(listName);
  if (!id) return nullptr;
  bool any = false;
  const bool whole = history_->ForEachState(*id, [&](Day day, const State& state) {
    // States come oldest first and each overwrites found_, so what remains is the last one up to
    // the night. The pointer returned is to found_ itself, and the next Find writes over it.
    if (day > *night_) return;
    found_ = state;
    any = true;
  });
  return whole && any ? &found_ : nullptr;
}

std::vector<Series> History::SeriesOf(std::span<const FileKey> keys) {
  std::vector<Series> series(keys.size(), Series(nights_.size()));
  // Keys are grouped by list so that a list's chain is read once, however many of its files are
  // wanted.
  std::map<std::uint32_t, std::vector<std::size_t>> byList;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    // The name is copied into a SeenFile's fixed array below, which a longer one would overrun.
    // Its series keeps its default entries.
    if (keys[k].fileName.size() > kNameCapacity) continue;
    if (const std::optional<std::uint32_t> id = IdOf(keys[k].listName)) byList[*id].push_back(k);
  }
  for (const auto& list : byList) {
    const std::uint32_t id = list.first;
    const std::vector<std::size_t>& wanted = list.second;
    // The wanted keys' counts at each of the list's states, then at each night.
    std::vector<Day> days;
    std::vector<Series> counts;
    ForEachState(id, [&](Day day, const State& state) {
      Series& at = counts.emplace_back(wanted.size());
      days.push_back(day);
      // A list missing that night was recorded as holding no file, which a
      // state without a download cannot be told from: neither has a count.
      const bool counted =
          std::any_of(state.begin(), state.end(), [](const SeenFile& seen) { return seen.downloads > 0; });
      for (std::size_t w = 0; counted && w < wanted.size(); ++w) {
        SeenFile key;
        const FileKey& file = keys[wanted[w]];
        std::copy(file.fileName.begin(), file.fileName.end(), key.name);
        key.length = static_cast<std::uint8_t>(file.fileName.size());
        key.ordinal = file.ordinal;
        const auto found = std::lower_bound(state.begin(), state.end(), key);
        // Once the list has counts, a key it does not hold is a real 0, unlike the default entry
        // of an uncounted state.
        at[w] = found != state.end() && SameKey(*found, key) ? found->downloads : 0;
      }
    });
    std::size_t state = 0;
    // Both days and nights increase, so one index moves forward over the states. With states of
    // days 10 and 14, night 9 gets nothing, nights 10 and 12 take the first and night 14 the
    // second. A night that did not read the list is left at its default.
    for (std::size_t n = 0; n < nights_.size(); ++n) {
      while (state + 1 < days.size() && days[state + 1] <= nights_[n].day) ++state;
      if (days.empty() || days[state] > nights_[n].day || !nights_[n].read.Contains(id)) continue;
      for (std::size_t w = 0; w < wanted.size(); ++w) series[wanted[w]][n] = counts[state][w];
    }
  }
  return series;
}

std::optional<ListedBulletin> History::LastBulletin(std::string_view configuration) {
  const auto found = bulletins_.find(configuration);
  if (found == bulletins_.end()) return std::nullopt;
  BulletinEntry& entry = found->second;
  if (!entry.listed) {
    if (entry.at == 0) return std::nullopt;
    // Its record, and the one that holds its rows when they are another's.
    auto read = [&](std::uint64_t at, std::uint32_t& size) -> std::optional<BulletinRecord> {
      std::string payload;
      const std::optional<RecordHead> record = file_.ReadRecord(at, file_.size(), payload);
      if (!record || record->kind != Kind::kBulletin) return std::nullopt;
      size = static_cast<std::uint32_t>(kRecordHeaderSize + record->size);
      std::optional<BulletinRecord> bulletin = DecodeBulletin(AsBytes(payload));
      if (!bulletin || bulletin->name != configuration) return std::nullopt;
      return bulletin;
    };
    std::uint32_t size = 0;
    std::optional<BulletinRecord> bulletin = read(entry.at, size);
    if (!bulletin) return std::nullopt;
    std::uint32_t rowsSize = 0;
    const std::uint64_t rowsAt = bulletin->rowsAt != 0 ? bulletin->rowsAt : entry.at;
    if (bulletin->rowsAt != 0) {
      const std::optional<BulletinRecord> rows = read(bulletin->rowsAt, rowsSize);
      // The record named must hold its rows itself, so a reference is followed one step only. A
      // new row placed past the end of those rows refuses the bulletin.
      if (!rows || rows->rowsAt != 0 || bulletin->listed.isNew.size() > rows->listed.rowDigests.size()) {
        return std::nullopt;
      }
      bulletin->listed.rowDigests = rows->listed.rowDigests;
      // DecodeBulletin could not know the number of rows and stopped at the last new one. With 5
      // rows and only row 2 new, isNew grows here from 3 flags to 5.
      bulletin->listed.isNew.resize(rows->listed.rowDigests.size(), false);
    }
    // The entry is filled only after both reads have succeeded, so a failure leaves it unlisted
    // and the next call reads again.
    entry.listed = std::move(bulletin->listed);
    entry.rowsAt = rowsAt;
    entry.size = size;
    entry.rowsSize = rowsSize;
  }
  return entry.listed;
}

}  // namespace zolt
