// The popularity ranking: a bounded table that keeps, while the file lists of
// every base stream past, the files with the greatest rank keys, read back in
// descending order.
//
// Rank order: more downloads first; equal counts in descending byte order of
// the file name, bytes compared as unsigned values, a name that is a prefix of
// another being the smaller; of two identical keys the one offered later
// first.
//
// Cost: an offer that a full table cannot take costs one integer comparison
// (see MightAccept); an accepted one costs amortised O(1) plus the share of
// the sort when the table is first read. The room grows with what the table
// has taken: it starts at 16 entries of 96 bytes (a 24-byte key, and the
// description and the file's origin apart from it) and doubles each time it
// is full, up to capacity + max(capacity / 2, 4096) entries; so it is never
// more than 16 entries or twice the offers taken, whatever the capacity. An
// offer allocates only when it fills the room, about log2(capacity) times
// in a table's life.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "board/records.h"
#include "core/record_limits.h"
#include "text/short_text.h"

namespace zolt {

// A copy of the fields of a file record; it keeps no link to its base.
struct RankEntry {
  ShortText<kFileNameSize> fileName;
  ShortText<kDescriptionSize> description;
  std::uint32_t downloads = 0;
};

// Where an offered file came from, kept only with an entry the table takes:
// the scan's number for its base and the record's place in its file list
// (both from 0), so that the file can be found in the history afterwards.
struct FileOrigin {
  std::uint32_t base = 0;
  std::uint32_t place = 0;
};

// INVARIANT: count() <= capacity(), and entry(1) to entry(count()) are the
// count() greatest keys offered so far, in descending rank order.
class RankingTable {
 public:
  // An empty table that will hold at most `capacity` entries (1 to 65535; a
  // table of capacity 0 takes nothing). Throws FatalError 203 when the memory
  // for it, or later for an offer that fills its room, cannot be had.
  explicit RankingTable(std::uint16_t capacity);

  // The most entries the table holds, fixed at creation.
  std::uint16_t capacity() const { return capacity_; }
  // The number of entries: every file taken so far, up to capacity().
  std::uint16_t count() const;

  // False when no record with `downloads` can enter the table as it stands,
  // whatever its name: one comparison, so that a caller can leave the rest of
  // a record undecoded. True does not promise that the offer is taken. Once
  // the table is full, the count below which it turns records away rises to
  // the last entry's at the latest after every max(capacity / 2, 4096) accepted
  // offers.
  bool MightAccept(std::uint32_t downloads) const { return downloads >= floorDownloads_; }
  // The count that MightAccept needs at least. It never falls, so a count
  // below it once is turned away for good.
  std::uint32_t AcceptFloor() const { return floorDownloads_; }

  // Offers a file: a full table takes it when its key is above the last
  // entry's, which then falls out. `fileName` is cut to 12 bytes and
  // `description` to 60, as RankEntry stores them; both are copied only when
  // the file enters, with `origin`. A count that MightAccept turns away costs
  // nothing more.
  void Offer(std::uint32_t downloads, std::string_view fileName, std::string_view description, FileOrigin origin = {}) {
    if (MightAccept(downloads)) Consider(downloads, fileName, description, origin);
  }

  // An entry read in place, without allocating: the description points into
  // the table and lives until the next offer; the name is held in the view
  // itself, so what fileName() gives lives as long as the view.
  class RankedFile {
   public:
    std::uint32_t downloads() const { return downloads_; }
    std::string_view fileName() const { return {name_, nameLength_}; }
    std::string_view description() const { return description_; }
    FileOrigin origin() const { return origin_; }

   private:
    friend class RankingTable;
    std::uint32_t downloads_ = 0;
    FileOrigin origin_;
    std::size_t nameLength_ = 0;
    char name_[kFileNameSize] = {};
    std::string_view description_;
  };

  // REQUIRES: 1 <= position <= count(). The first read after an offer puts the
  // entries in order (O(count log count), once); reading between offers is
  // allowed. Positions are wider than the count so that a loop up to a full
  // table of 65535 entries can end.
  RankedFile Ranked(std::size_t position) const;
  // The same entry as a copy of its fields.
  RankEntry entry(std::size_t position) const;

 private:
  friend struct RankingTableProbe;  // the tests' way to the offer numbers' end

  // Offer numbers run from 1 to this; at the end the held keys are numbered
  // afresh from 1, in order. 2^43 offers are a petabyte of file lists.
  static constexpr std::uint64_t kOfferNumbers = std::uint64_t{1} << 43;

  // The rank key packed into three words that compare as a tuple: `high` is
  // the count above the first 4 name bytes, `middle` the next 8 (missing
  // bytes zero), `low` the name's length in its top 4 bits (so that a name
  // ending in NUL bytes stays above its prefix), then the offer number, then
  // the room that holds the entry's description (which never decides, as
  // offer numbers differ).
  struct Key {
    std::uint64_t high = 0;
    std::uint64_t middle = 0;
    std::uint64_t low = 0;
  };
  struct Description {
    FileOrigin origin;
    std::uint8_t length;
    char bytes[kDescriptionSize];
  };

  // Frees with std::free what Reallocate (ranking_table.cc) took.
  struct FreeMemory {
    void operator()(void* block) const { std::free(block); }
  };

  // Offer past the floor's count: the exact test, and the copy when it enters.
  void Consider(std::uint32_t downloads, std::string_view fileName, std::string_view description, FileOrigin origin);
  // Doubles the room (16 entries for the first), up to rooms_. Throws
  // FatalError 203, the table as it was, when the memory cannot be had.
  void Grow();
  // Keeps the `capacity_` greatest of the held keys at the front and raises
  // the floor to the least of them.
  void KeepGreatest() const;
  // Puts the free rooms of keys_[held_, written_) in increasing order.
  void OrderFreeRooms() const;
  void PutInOrder() const;
  // Numbers the held keys afresh, below every number still to come.
  void Renumber();

  std::uint16_t capacity_ = 0;
  std::uint64_t nextOfferNumber_ = 1;
  // Reading only rearranges what the table holds, so a const read may trim
  // the held entries to the capacity and sort them, raising the floor.
  //
  // keys_[0, held_) are the held entries, at most rooms_ of them, so a full
  // buffer is trimmed once per rooms_ - capacity_ accepted offers. Only keys
  // move: a description stays in its room until the room is taken again.
  // The rooms of keys_[0, written_) are the rooms 0 to written_ - 1 in some
  // order; those of keys_[held_, written_) belong to keys that fell out and
  // are free, as is every room from written_ on. The blocks hold
  // allocated_ entries, doubled each time they are full until they hold
  // rooms_; only a full room of rooms_ is trimmed, so the floor rises after
  // the offers that it would with all its room from the start.
  std::unique_ptr<Key[], FreeMemory> keys_;
  std::unique_ptr<Description[], FreeMemory> descriptions_;
  std::unique_ptr<std::uint64_t[], FreeMemory> freeRooms_;  // a bit per room, all clear between trims
  std::size_t rooms_ = 0;
  std::size_t allocated_ = 0;
  std::size_t written_ = 0;
  mutable std::size_t held_ = 0;
  mutable bool ordered_ = true;
  mutable bool trimmed_ = false;
  // A key must be above the floor to enter: the least key kept by the last
  // trim (below every real key until then, above every key for capacity 0).
  mutable Key floor_;
  mutable std::uint32_t floorDownloads_ = 0;
};

// An empty table that will hold at most `capacity` entries, as the
// constructor makes it. Throws FatalError 203 when the memory cannot be had.
RankingTable CreateRankingTable(std::uint16_t capacity);

// Offers the file record's name, description and count to the table; a count
// of 0 or below is never offered.
void Offer(RankingTable& table, const FileRecord& record);

}  // namespace zolt
