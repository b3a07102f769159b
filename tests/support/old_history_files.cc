/*
 * Writes history files in the layouts of versions 1 to 3 and reads an image in the record layout
 * back into plain values that tests can compare. The Encode functions build a body and put it
 * behind WithHeader's checksummed header. ReadImage goes the other way: it first collects the
 * payload of each record by its offset, then follows the offsets in the closing commit to the
 * lists and bulletins. It gives nullopt at the first thing that does not fit, never a partly
 * filled history.
 */
#include "old_history_files.h"

#include "history/bytes.h"

namespace zolt::testing {

using namespace history;

namespace {

void PutText(std::string& out, std::string_view text) {
  PutVarint(out, text.size());
  out += text;
}

// Each snapshot's counts against the one before: "skip r keys, the next
// counts c", a last skip to the end. `before` may be shorter (keys taken
// away from a list, to make counts that do not fit it).
std::string CountsAgainst(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& now) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t k = 0; k < now.size(); ++k) {
    // A key beyond the end of `before` counts as 0 there. From {5, 0, 7} to {5, 2, 7, 1} this
    // writes skip 1, count 2, skip 1, count 1. Had the last key been unchanged, a closing skip
    // would follow; when nothing changed, that skip is all there is.
    if (now[k] == (k < before.size() ? before[k] : 0)) continue;
    PutVarint(out, k - next);
    PutVarint(out, now[k]);
    next = k + 1;
  }
  if (next < now.size()) PutVarint(out, now.size() - next);
  return out;
}

// The ordinal is added only above 0, so a second file of the same name gets a key of its own:
// "NAME" and "NAME#1".
std::string KeyText(const SeenFile& key) {
  return std::string(key.view()) + (key.ordinal > 0 ? "#" + std::to_string(key.ordinal) : "");
}

// A list history record's payload: varint id, u8 length and name, varint
// states, varint first day, the first state, then each later one's day gap
// and changes, then the newest state's digest.
bool ReadListHistory(std::span<const std::uint8_t> payload, std::uint32_t& id, std::string& name, NewList& list) {
  Reader in(payload);
  id = in.Varint();
  name = AsText(in.Bytes(in.Byte()));
  const std::uint32_t states = in.Varint();
  Day day = static_cast<Day>(in.Varint());
  State state;
  if (in.bad() || !GetState(in, state)) return false;
  list.states.emplace_back(day, state);
  for (std::uint32_t s = 1; s < states; ++s) {
    // Days after the first are stored as gaps: first day 100 with gaps 1 and 3 gives 100, 101 and
    // 104.
    day += static_cast<Day>(in.Varint());
    State next;
    // Changes apply to the state just before, so the states can only be rebuilt in order, and each
    // is kept whole in the list.
    if (in.bad() || !ApplyChanges(in, state, next)) return false;
    state = std::move(next);
    list.states.emplace_back(day, state);
  }
  const std::uint64_t digest = in.U64();
  // The payload has to be used up exactly, with no bytes left over. The digest covers only the
  // newest state, but that one is built on all those before it. The list may already be partly
  // filled when this is false.
  return !in.bad() && in.left() == 0 && digest == StateDigest(state);
}

}  // namespace

std::string WithHeader(std::uint32_t version, std::string_view body) {
  std::string file("ZOLTHIST");
  PutU32(file, version);
  PutU32(file, 0);
  PutU64(file, body.size());
  // The sum covers the body alone, so the same body under another version number still has a
  // matching checksum.
  PutU64(file, Checksum(AsBytes(body)));
  return file + std::string(body);
}

std::string Body(const OldFile& file) {
  std::string body;
  std::size_t keys = 0;
  PutVarint(body, file.lists.size());
  for (const OldList& list : file.lists) {
    PutText(body, list.name);
    PutVarint(body, list.keys.size());
    keys += list.keys.size();
  }
  // The keys follow as one run after all the list names; the sizes written above tell where each
  // list's keys end.
  for (const OldList& list : file.lists) {
    for (const OldKey& key : list.keys) {
      PutText(body, key.name);
      PutVarint(body, key.ordinal);
    }
  }
  PutVarint(body, file.snapshots.size());
  // The counts of all lists form one flat row in key order. It starts at zeros, so the first
  // snapshot writes out each count that is not 0.
  std::vector<std::uint32_t> before(keys, 0);
  for (const OldSnapshot& snapshot : file.snapshots) {
    PutVarint(body, static_cast<std::uint32_t>(snapshot.day));
    PutVarint(body, snapshot.read.size());
    for (const std::uint32_t list : snapshot.read) PutVarint(body, list);
    const std::string counts = CountsAgainst(before, snapshot.counts);
    PutText(body, counts);
    before = snapshot.counts;
  }
  // Version 1 has no bulletin section at all, not even a count of 0, so any bulletins given with
  // it are left out.
  if (file.version == 1) return body;
  PutVarint(body, file.bulletins.size());
  for (const OldBulletin& bulletin : file.bulletins) {
    PutText(body, bulletin.name);
    PutVarint(body, static_cast<std::uint32_t>(bulletin.day));
    PutU64(body, bulletin.fingerprint);
    body += static_cast<char>(bulletin.compared);
    PutVarint(body, bulletin.rows.size());
    for (const OldRow& row : bulletin.rows) {
      PutText(body, row.list);
      PutText(body, row.file);
      PutVarint(body, row.ordinal);
      body += static_cast<char>(row.isNew);
    }
  }
  return body;
}

std::string Encode(const OldFile& file) { return WithHeader(file.version, Body(file)); }

std::string Encode(const Index& index) {
  std::string body;
  PutVarint(body, index.days.size());
  for (const Day day : index.days) PutVarint(body, static_cast<std::uint32_t>(day));
  PutVarint(body, index.segments.size());
  for (const std::uint32_t segment : index.segments) PutVarint(body, segment);
  PutVarint(body, index.lists.size());
  for (const IndexList& list : index.lists) {
    PutText(body, list.name);
    PutVarint(body, list.segment);
    PutVarint(body, list.at);
    PutVarint(body, list.size);
    PutU64(body, list.digest);
    body += static_cast<char>(list.repeats);
    PutVarint(body, static_cast<std::uint32_t>(list.changed));
    PutVarint(body, list.read.size());
    for (const std::uint32_t night : list.read) PutVarint(body, night);
  }
  PutVarint(body, index.bulletins.size());
  for (const IndexBulletin& bulletin : index.bulletins) {
    PutText(body, bulletin.name);
    PutU64(body, bulletin.fingerprint);
    body += static_cast<char>(bulletin.compared);
    PutVarint(body, static_cast<std::uint32_t>(bulletin.day));
    PutVarint(body, bulletin.rows.size());
    for (const auto& [digest, isNew] : bulletin.rows) {
      PutU64(body, digest);
      body += static_cast<char>(isNew);
    }
  }
  return WithHeader(3, body);
}

Files FilesOf(const State& state) {
  Files files;
  for (const SeenFile& key : state) {
    if (key.downloads > 0) files[KeyText(key)] = key.downloads;
  }
  return files;
}
// Keeps the keys that count 0 and the order of the state, both of which FilesOf loses.
std::vector<std::string> KeysOf(const State& state) {
  std::vector<std::string> keys;
  for (const SeenFile& key : state) keys.push_back(KeyText(key));
  return keys;
}

std::optional<NewHistory> ReadImage(const std::string& image) {
  if (image.substr(0, kFileHeaderSize) != FileHeader()) return std::nullopt;
  const auto bytes = AsBytes(image);
  std::map<std::uint64_t, std::span<const std::uint8_t>> payloads;
  std::optional<Commit> commit;
  for (std::size_t at = kFileHeaderSize; at < bytes.size();) {
    const std::optional<RecordHead> head = ParseRecordHeader(bytes.subspan(at));
    // A record after the commit is refused, so the commit has to be the last one. The size is
    // checked here because taking the payload past the end of the bytes would be undefined.
    if (!head || commit || at + kRecordHeaderSize + head->size > bytes.size()) return std::nullopt;
    const auto payload = bytes.subspan(at + kRecordHeaderSize, head->size);
    if (Checksum(payload) != head->sum) return std::nullopt;
    if (head->kind == Kind::kCommit) {
      commit = DecodeCommit(payload, at);
      if (!commit) return std::nullopt;
    }
    // Filed under the offset of the record's header, which is the position the commit's entries
    // refer to.
    payloads[at] = payload;
    at += kRecordHeaderSize + head->size;
  }
  // Only a full commit will do, and an image that is just a header ends here as well.
  if (!commit || !commit->full) return std::nullopt;
  NewHistory history;
  history.day = commit->day;
  history.nights = commit->nights;
  for (const ListEdit& edit : commit->lists) {
    // The offset must be the exact start of a record; this also means the lookups below find an
    // entry and do not insert an empty one.
    if (!edit.name || !edit.head || !payloads.contains(edit.head->at)) return std::nullopt;
    NewList list;
    std::uint32_t id = 0;
    std::string name;
    if (!ReadListHistory(payloads[edit.head->at], id, name, list)) return std::nullopt;
    // The commit and the record must agree on id, name and newest day. The chain must be this
    // single record, its bytes being the record header plus the payload.
    if (id != edit.id || name != *edit.name || edit.head->day != list.states.back().first ||
        edit.head->chainLength != 1 || edit.head->chainBytes != kRecordHeaderSize + payloads[edit.head->at].size()) {
      return std::nullopt;
    }
    list.id = id;
    list.stat = edit.stat;
    history.lists[name] = std::move(list);
  }
  for (const BulletinEdit& edit : commit->bulletins) {
    if (!payloads.contains(edit.at)) return std::nullopt;
    const std::optional<BulletinRecord> bulletin = DecodeBulletin(payloads[edit.at]);
    // The name is stored in both places, and a mismatch means the offset leads to another
    // bulletin.
    if (!bulletin || bulletin->name != edit.name) return std::nullopt;
    history.bulletins[edit.name] = bulletin->listed;
  }
  return history;
}

std::vector<std::pair<Day, Files>> StatesOf(const NewList& list) {
  std::vector<std::pair<Day, Files>> states;
  for (const auto& [day, state] : list.states) states.emplace_back(day, FilesOf(state));
  return states;
}

std::vector<Night> NightsOf(const NewHistory& history) {
  std::vector<Night> nights;
  for (const NightRecord& night : history.nights) {
    std::vector<std::uint32_t> ids;
    // Spreads the set of ids into a plain vector, so that nights can be compared by value.
    night.read.ForEach([&](std::uint32_t id) { ids.push_back(id); });
    nights.emplace_back(night.day, night.jump, ids);
  }
  return nights;
}

}  // namespace zolt::testing
