// Where the files the scan offered lie, in the history's terms: each base's
// list name and the ordinal of each of its files (the n-th file of a name
// in a list is ordinal n, counted on from the list's earlier bases when
// several bases share a list name), so that a ranked file's key is known
// without the scan keeping every name it read.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "history/types.h"
#include "ranking/ranking_table.h"

namespace zolt {

// The ordinals of the files of lists that several bases share: each name's
// go on from those the list's earlier bases had.
class ListNumbering {
 public:
  // The list names of the bases the scan reads, one per base.
  explicit ListNumbering(std::span<const std::string> listNames = {});
  // Moves the ordinals of a base's files (key order, ordinals within the
  // base) on past those of the list's earlier bases.
  void Continue(std::string_view listName, std::span<SeenFile> files);

 private:
  // By list name of several bases: how many files of each name its bases so far held.
  std::map<std::string, std::map<std::string, std::uint32_t, std::less<>>, std::less<>> seen_;
};

class FileOrigins {
 public:
  // Room for `bases` bases at once, so that the table is not grown (and
  // copied) at the end of the scan, when the ranking table is fullest.
  void Reserve(std::size_t bases) { bases_.reserve(bases); }
  // Base number `base` (FileOrigin::base) reads `listName`; `ordinals`
  // gives its files' ordinals above 0 by place in the list (place, ordinal),
  // places increasing.
  void AddBase(std::uint32_t base, std::string_view listName,
               std::vector<std::pair<std::uint32_t, std::uint32_t>> ordinals = {});
  // The history's key of the file offered from `origin` under `fileName`;
  // nothing when that base was not added.
  std::optional<FileKey> KeyOf(FileOrigin origin, std::string_view fileName) const;
  // The KeyDigest() of that key (of the key with no list name when the base
  // was not added).
  std::uint64_t DigestOf(FileOrigin origin, std::string_view fileName) const;

 private:
  // The base's list name and the ordinal of the file at the origin; nothing
  // when that base was not added.
  const std::string* Find(FileOrigin origin, std::uint32_t& ordinal) const;
  struct Base {
    bool known = false;
    std::string listName;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ordinals;
  };
  std::vector<Base> bases_;
};

// The history's keys of the table's entries, in their order; an entry whose
// base is not known gets an empty list name, which no history holds.
std::vector<FileKey> RankedKeys(const RankingTable& table, const FileOrigins& origins);
// Their KeyDigest()s, in the same order: the bulletin's rows as the history keeps them.
std::vector<std::uint64_t> RankedDigests(const RankingTable& table, const FileOrigins& origins);

}  // namespace zolt
