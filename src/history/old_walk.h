// The converter's reading of an older history (old_formats.h has the
// layouts): the header every file of it starts with, the body of a version 1
// or 2 file (the whole history, or a version 3 list's block), and the walk
// over its snapshots that turns each list's counts into the states of this
// version's. Only old_formats.cc uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "history/bytes.h"
#include "history/image.h"
#include "history/records.h"
#include "history/states.h"
#include "history/types.h"

namespace zolt::history::old {

inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::uint32_t kWholeVersion = 2;  // 1: the same without bulletins
inline constexpr std::uint32_t kIndexVersion = 3;
inline constexpr std::uint64_t kMaxSize = std::uint64_t{1} << 31;  // the largest file read
inline constexpr std::uint32_t kMaxDay = static_cast<std::uint32_t>(std::numeric_limits<Day>::max());

inline constexpr std::string_view kNotTogether = "its contents do not hold together";

// What is wrong with an old file's header or bytes.
enum class Fault { kNone, kShort, kNotOurs, kVersion, kSize, kChecksum, kContents };
// Said of the whole file ("its checksum does not match"), as 2.0.x said it,
// of `version` where `expected` was wanted.
std::string FileReason(Fault fault, std::uint32_t version, std::uint32_t expected);
// Said of a list's block, after "GEN: its block in ZOLT.H03 ".
std::string BlockPhrase(Fault fault, std::uint32_t version);
// The header's fault against a body of `bodySize` bytes, its version one of
// `low` to `high` (told in `version`). The checksum is not looked at.
Fault CheckHeader(std::span<const std::uint8_t> header, std::uint64_t bodySize, std::uint32_t low, std::uint32_t high,
                  std::uint32_t& version);
// The whole file's fault: its header, then its checksum.
Fault CheckFile(std::span<const std::uint8_t> file, std::uint32_t low, std::uint32_t high, std::uint32_t& version);

// The old files' fields, each false when it is not there whole or breaks
// its bounds (a day past Day, a name out of `least` to `capacity` bytes, a
// flag other than 0 or 1).
bool GetDay(Reader& in, Day& day);
bool GetName(Reader& in, std::size_t least, std::size_t capacity, std::string_view& name);
bool GetFlag(Reader& in, bool& flag);
// A varint n and n varints below `limit`, increasing, into `out` when given.
bool GetIncreasing(Reader& in, std::uint32_t limit, std::vector<std::uint32_t>* out, std::uint32_t& count);

// One list of a version 1 or 2 body.
struct OldList {
  std::string_view name;
  std::uint32_t firstKey = 0;  // among every list's keys
  std::uint32_t keys = 0;
  std::size_t keysAt = 0;  // where its keys start in the body
};

struct OldSnapshot {
  Day day = 0;
  std::vector<std::uint32_t> read;  // list indexes, increasing
  std::span<const std::uint8_t> counts;
};

// A version 1 or 2 body, checked whole; its snapshots are read again from
// its bytes as they are walked, so they cost those bytes alone.
struct OldBody {
  std::span<const std::uint8_t> bytes;
  std::vector<OldList> lists;
  std::vector<std::uint32_t> listStart;  // each list's first key, then the number of keys
  std::size_t snapshotsAt = 0;           // the first snapshot's offset in the body
  std::uint32_t snapshots = 0;
  std::vector<BulletinRecord> bulletins;  // rows as their KeyDigest()s

  std::uint32_t keyCount() const { return listStart.back(); }
};

// The body `bytes` (after a checked header) of a file of `version` 1 or 2,
// which `body` then views; false when it does not hold together (names or
// keys out of order or too long, days not increasing, counts that do not
// fit the keys, bytes left over).
bool DecodeBody(std::span<const std::uint8_t> bytes, std::uint32_t version, OldBody& body);

// The snapshots of a decoded body, oldest first.
class Snapshots {
 public:
  explicit Snapshots(const OldBody& body) : body_(body), in_(body.bytes.subspan(body.snapshotsAt)) {}
  // The next one into `snapshot`; false after the last.
  bool Next(OldSnapshot& snapshot);

 private:
  const OldBody& body_;
  Reader in_;
  std::uint32_t taken_ = 0;
};

// Each list's states as a walk over a decoded body's snapshots meets them.
// It keeps every key's count now (one value a key) and, for each list with
// a state, the keys changed since its last one, so that a snapshot costs the
// changes it holds and the lists it reads, never the keys of the board. A
// list's states wait as the builder takes them (its first whole, each later
// one as its changes by key place) until AddTo: the newest one's digest can
// only be had then, and a builder would hold a copy of each list's state.
class StateWalk {
 public:
  explicit StateWalk(const OldBody& body);

  // A snapshot's counts (of the body, so checked) into the counts now.
  void Apply(std::span<const std::uint8_t> counts);
  // The list's state as of `day` is its counts now: kept when it is its
  // first, or when it differs from the last one kept. Days increasing.
  void Emit(std::uint32_t list, Day day);
  bool HasState(std::uint32_t list) const { return tracks_[list].states > 0; }
  // The list's whole history into `image`, under its next id; false, with
  // nothing added, when it would be larger than a record can be. Its states
  // go either way. REQUIRES: HasState.
  bool AddTo(std::uint32_t list, ImageWriter& image, const ListStat* stat);

 private:
  struct Track {
    std::uint32_t states = 0;  // kept so far
    Day firstDay = 0;
    Day lastDay = 0;
    std::string first;    // the first state's counts, varints in key order
    std::string changes;  // each later state: varint day gap, varint size, its changes
    // The keys changed since the last state kept: place, count then.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> touched;
  };

  const OldBody& body_;
  std::vector<std::uint32_t> values_;
  std::vector<std::uint8_t> touched_;  // 1: in its list's touched
  std::vector<Track> tracks_;
  std::string scratch_;
};

}  // namespace zolt::history::old
