// Reading a history whose last commits cannot be read (a run that died in
// its night, a damaged record): every record of the file, front to back,
// and the directory rebuilt from them. Each list goes back to the last of its
// records that holds together; what follows the last whole commit is cut
// off and kept aside. And reading the older formats.
#include <algorithm>
#include <map>

#include "core/dos_errors.h"
#include "history/old_formats.h"
#include "history/store.h"

namespace zolt {
namespace history {

// A list record the walk found.
struct FoundList {
  std::uint64_t at = 0;
  std::uint64_t bytes = 0;
  Kind kind = Kind::kListHistory;
  ListRecordHead head;
  Day lastDay = 0;
};

struct RecoveredRecords {
  std::vector<FoundList> lists;
  std::vector<std::pair<std::uint64_t, Commit>> commits;
  std::vector<std::pair<std::uint64_t, BulletinRecord>> bulletins;  // with their offsets
  std::map<std::uint64_t, std::uint32_t> bulletinSizes;
  std::uint64_t committed = 0;  // the end of the last whole commit
};

}  // namespace history

namespace {

using namespace history;

void Take(const FoundRecord& record, RecoveredRecords& found) {
  const std::uint64_t bytes = kRecordHeaderSize + record.head.size;
  if (record.head.kind == Kind::kCommit) {
    if (std::optional<Commit> commit = DecodeCommit(record.payload, record.at)) {
      found.commits.emplace_back(record.at, std::move(*commit));
      found.committed = record.at + bytes;
    }
    return;
  }
  if (record.head.kind == Kind::kBulletin) {
    if (std::optional<BulletinRecord> bulletin = DecodeBulletin(record.payload)) {
      found.bulletins.emplace_back(record.at, std::move(*bulletin));
      found.bulletinSizes[record.at] = static_cast<std::uint32_t>(bytes);
    }
    return;
  }
  FoundList list{record.at, bytes, record.head.kind, {}, 0};
  Reader in(record.payload);
  if (!GetListHead(in, record.head.kind, list.head)) return;
  list.lastDay = list.head.day;
  if (record.head.kind == Kind::kListHistory) {
    // A whole history is checked whole here: its last day is needed anyway.
    State state;
    if (!DecodeListHistory(in, list.head.states, list.head.day, state,
                           [&](Day day, const State&) { list.lastDay = day; })) {
      return;
    }
  }
  found.lists.push_back(std::move(list));
}

// Each list's chain as its records make it: a whole history starts one, and
// changes extend the one whose newest record they name; changes that name
// another (the record before them is lost) extend nothing.
std::map<std::uint32_t, std::pair<ListHead, std::string>> Chains(const RecoveredRecords& found) {
  std::map<std::uint32_t, std::pair<ListHead, std::string>> chains;
  for (const FoundList& list : found.lists) {
    if (list.at + list.bytes > found.committed) break;
    if (list.kind == Kind::kListHistory) {
      chains[list.head.id] = {ListHead{list.at, 1, list.bytes, list.lastDay}, list.head.name};
      continue;
    }
    const auto chain = chains.find(list.head.id);
    if (chain == chains.end() || chain->second.first.at != list.head.previous ||
        chain->second.second != list.head.name || list.lastDay < chain->second.first.day) {
      continue;
    }
    ListHead& head = chain->second.first;
    head = {list.at, head.chainLength + 1, head.chainBytes + list.bytes, list.lastDay};
  }
  return chains;
}

}  // namespace

void History::Recover(std::vector<HistoryNote>& notes) {
  recovered_ = true;
  needFull_ = true;
  std::string header;
  headerDamaged_ = !file_.Read(0, kFileHeaderSize, header) || HeaderVersion(AsBytes(header)) != kVersion;
  RecoveredRecords found;
  const std::vector<Damage> damage = Walk(file_, headerDamaged_ ? 0 : kFileHeaderSize, file_.size(),
                                          [&](const FoundRecord& record) { Take(record, found); });
  if (found.commits.empty() && found.lists.empty() && found.bulletins.empty() && headerDamaged_) {
    return SetAside("not a history of zolt", notes);
  }
  if (headerDamaged_) notes.push_back(Note("History Damaged", "its header could not be read; it is written again"));
  Rebuild(found, notes);
  committedEnd_ = found.committed != 0 ? found.committed : (headerDamaged_ ? 0 : kFileHeaderSize);
  KeepDamage(damage, notes);
}

void History::Rebuild(const RecoveredRecords& found, std::vector<HistoryNote>& notes) {
  // What the commits say, then what the records say where the commits lost it.
  for (const auto& [at, commit] : found.commits) Apply(commit);
  const auto chains = Chains(found);
  for (const auto& [id, chain] : chains) {
    if (id >= lists_.size()) lists_.resize(id + 1);
    ListEntry& entry = lists_[id];
    const auto& [head, name] = chain;
    if (entry.live && entry.name != name) continue;
    if (!entry.live) {
      if (ids_.contains(name)) continue;
      entry.live = true;
      entry.name = name;
      ids_[name] = id;
    } else if (head.at < entry.head.at) {
      // The commits name a newer record than any that holds together: the
      // nights after this one's are lost for the list.
      notes.push_back(Note("History Damaged", "the list " + name + " lost its nights after " + DayText(head.day)));
      for (NightRecord& night : nights_) {
        if (night.day > head.day) night.read.Erase(id);
      }
    }
    if (entry.head.at != head.at) entry.statKnown = false;
    entry.head = head;
  }
  for (std::uint32_t id = 0; id < lists_.size(); ++id) {
    if (lists_[id].live && !chains.contains(id)) {
      notes.push_back(Note("History Damaged", "the list " + lists_[id].name + " lost its history"));
      ids_.erase(lists_[id].name);
      lists_[id] = ListEntry{};
    }
  }
  for (const auto& [at, bulletin] : found.bulletins) {
    if (at >= found.committed) break;
    BulletinEntry& entry = bulletins_[bulletin.name];
    if (at > entry.at) entry = BulletinEntry{at, found.bulletinSizes.at(at), bulletin.listed.day, false, std::nullopt};
  }
  DropUnknownFromNights();
  lastCommit_ = found.commits.empty() ? 0 : found.commits.back().first;
}

void History::KeepDamage(const std::vector<Damage>& damage, std::vector<HistoryNote>& notes) {
  // What holds no record before the last commit is damage; after it, a
  // night that never committed.
  std::string kept;
  std::uint64_t damaged = 0;
  for (const Damage& stretch : damage) {
    if (stretch.at >= committedEnd_) break;
    const std::uint64_t end = std::min(stretch.at + stretch.size, committedEnd_);
    std::string bytes;
    file_.Read(stretch.at, static_cast<std::size_t>(end - stretch.at), bytes);
    kept += bytes;
    damaged += end - stretch.at;
  }
  if (damaged > 0 && !(headerDamaged_ && damaged <= kFileHeaderSize && damage.size() == 1)) {
    notes.push_back(Note("History Damaged", CountText(damaged) + " bytes of it could not be read" +
                                                (saving_ ? "; kept in " + paths_.kept : std::string())));
  }
  if (!saving_) return;  // the end may be another run's night, under way
  const std::uint64_t size = file_.size();
  std::string tail;
  if (size > committedEnd_) {
    file_.Read(committedEnd_, static_cast<std::size_t>(size - committedEnd_), tail);
    notes.push_back(Note("History Cut Short", CountText(size - committedEnd_) +
                                                  " bytes after its last whole night, from a run that did not "
                                                  "finish, are cut off and kept in " +
                                                  paths_.kept));
  }
  if (!kept.empty() || !tail.empty()) KeepAside(kept + tail, notes);
  if (!tail.empty()) file_.Truncate(committedEnd_);
}

void History::LoadOld(std::uint64_t size, std::vector<HistoryNote>& notes) {
  auto converted = ConvertOldHistory(files_, paths_.file, file_.handle(), size);
  if (auto* reason = std::get_if<std::string>(&converted)) return SetAside(*reason, notes);
  Converted& result = std::get<Converted>(converted);
  for (const std::string& line : result.damage) {
    notes.push_back(Note("History Damaged", line + "; that list's history starts again with this run"));
  }
  oldSegments_ = std::move(result.segments);
  converted_ = true;
  file_.AttachImage(std::move(result.image));
  if (!LoadFromCommits()) throw FatalError{dos::kAccessDenied, "converting " + paths_.file};
  DropUnknownFromNights();
  committedEnd_ = file_.size();
}

}  // namespace zolt

namespace zolt {

void History::TruncateChain(std::uint32_t id, const ListHead& good) {
  ListEntry& entry = lists_[id];
  nightNotes_.push_back(
      Note("History Damaged", good.at == 0 ? "the list " + entry.name + " lost its history"
                                           : "the list " + entry.name + " lost its nights after " + DayText(good.day)));
  for (NightRecord& night : nights_) {
    if (entry.tonight && recording_ && night.day == *tonight_) continue;  // being recorded anew
    if (good.at == 0 || night.day > good.day) night.read.Erase(id);
  }
  entry.head = good;
  entry.statKnown = false;
  entry.changed = true;
}

void History::RepairChain(std::uint32_t id) {
  if (!walked_) {
    RecoveredRecords found;
    Walk(file_, kFileHeaderSize, committedEnd_, [&](const FoundRecord& record) { Take(record, found); });
    found.committed = committedEnd_;
    walked_ = std::make_unique<std::map<std::uint32_t, std::pair<ListHead, std::string>>>(Chains(found));
  }
  const auto chain = walked_->find(id);
  const bool known =
      chain != walked_->end() && chain->second.second == lists_[id].name && chain->second.first.at < lists_[id].head.at;
  TruncateChain(id, known ? chain->second.first : ListHead{});
}

}  // namespace zolt
