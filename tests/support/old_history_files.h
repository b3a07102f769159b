// The history files of 2.0.0 to 2.0.2, written byte by byte as their layout
// (src/history/old_formats.h) has them, for the tests of their conversion;
// and the new file that the conversion writes, read back record by record.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "history/records.h"
#include "history/states.h"
#include "history/types.h"

namespace zolt::testing {

// ---- The old files.

struct OldKey {
  std::string name;
  std::uint32_t ordinal = 0;
};
struct OldList {
  std::string name;
  std::vector<OldKey> keys;  // as written: the file's own order is the test's to keep
};
// Every key's count (all the lists' keys in turn), not the changes: the
// writer makes the changes against the snapshot before.
struct OldSnapshot {
  Day day = 0;
  std::vector<std::uint32_t> read;
  std::vector<std::uint32_t> counts;
};
struct OldRow {
  std::string list;
  std::string file;
  std::uint32_t ordinal = 0;
  bool isNew = false;
};
struct OldBulletin {
  std::string name;
  Day day = 0;
  std::uint64_t fingerprint = 0;
  bool compared = false;
  std::vector<OldRow> rows;
};
// A whole history of version 1 or 2, or a version 3 list's block.
struct OldFile {
  std::uint32_t version = 2;
  std::vector<OldList> lists;
  std::vector<OldSnapshot> snapshots;
  std::vector<OldBulletin> bulletins;  // not written for version 1
};

// The 32-byte header of `version` around `body`, its size and checksum right.
std::string WithHeader(std::uint32_t version, std::string_view body);
std::string Body(const OldFile& file);
std::string Encode(const OldFile& file);

struct IndexList {
  std::string name;
  std::uint32_t segment = 0;
  std::uint64_t at = 0;
  std::uint64_t size = 0;
  std::uint64_t digest = 0;
  bool repeats = false;
  Day changed = 0;
  std::vector<std::uint32_t> read;  // indexes into the days
};
struct IndexBulletin {
  std::string name;
  std::uint64_t fingerprint = 0;
  bool compared = false;
  Day day = 0;
  std::vector<std::pair<std::uint64_t, bool>> rows;  // digest, new
};
// A version 3 index.
struct Index {
  std::vector<Day> days;
  std::vector<std::uint32_t> segments;
  std::vector<IndexList> lists;
  std::vector<IndexBulletin> bulletins;
};
std::string Encode(const Index& index);

// ---- The new file.

// A state's files (its keys that count above 0) by "NAME" or "NAME#ordinal".
using Files = std::map<std::string, std::uint32_t>;
Files FilesOf(const history::State& state);
// Every key of a state, zero counts too, in its order.
std::vector<std::string> KeysOf(const history::State& state);

struct NewList {
  std::uint32_t id = 0;
  std::vector<std::pair<Day, history::State>> states;
  std::optional<ListStat> stat;
};
struct NewHistory {
  Day day = 0;  // the commit's
  std::map<std::string, NewList> lists;
  std::vector<history::NightRecord> nights;
  std::map<std::string, ListedBulletin> bulletins;
};
// The history in `image`, a whole file of one full commit at its end; nothing
// when a record does not read back whole (its header, checksum, payload, a
// list's digest, the commit's names, ids and offsets).
std::optional<NewHistory> ReadImage(const std::string& image);

// Each state's day and files.
std::vector<std::pair<Day, Files>> StatesOf(const NewList& list);
// Each night's day, jump and the ids it read.
using Night = std::tuple<Day, bool, std::vector<std::uint32_t>>;
std::vector<Night> NightsOf(const NewHistory& history);

}  // namespace zolt::testing
