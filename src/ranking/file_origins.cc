/*
 * Works out the history key, or its digest, of each ranked file from the base and place it came
 * from. ListNumbering moves ordinals on where bases share a list name, FileOrigins keeps each
 * base's list name and non-zero ordinals, and the two functions at the end walk the ranking table
 * through it. Bases that share a list must pass through Continue() in order, since each call adds
 * to the counts the next one starts from.
 */
#include "ranking/file_origins.h"

#include <algorithm>

#include "history/digests.h"

namespace zolt {

ListNumbering::ListNumbering(std::span<const std::string> listNames) {
  std::vector<std::string> names(listNames.begin(), listNames.end());
  std::sort(names.begin(), names.end());
  // Sorting puts equal names side by side: "A", "B", "A" leaves an entry for "A" alone, and
  // Continue() returns at once for "B".
  for (std::size_t i = 1; i < names.size(); ++i) {
    if (names[i] == names[i - 1]) seen_.try_emplace(names[i]);
  }
}

void ListNumbering::Continue(std::string_view listName, std::span<SeenFile> files) {
  const auto list = seen_.find(listName);
  if (list == seen_.end()) return;
  auto& counts = list->second;
  std::string_view last;
  std::uint32_t before = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string_view name = files[i].view();
    // Equal names must be adjacent, as the count is looked up once per run. If earlier bases held
    // two files of a name, ordinals 0 and 1 here become 2 and 3.
    if (i == 0 || name != last) {
      const auto found = counts.find(name);
      before = found == counts.end() ? 0 : found->second;
      last = name;
    }
    files[i].ordinal += before;
  }
  for (const SeenFile& file : files) ++counts[std::string(file.view())];
}

void FileOrigins::AddBase(std::uint32_t base, std::string_view listName,
                          std::vector<std::pair<std::uint32_t, std::uint32_t>> ordinals) {
  // Widened before adding, so the largest base number cannot wrap to 0. Bases skipped over stay
  // unknown.
  if (base >= bases_.size()) bases_.resize(std::size_t{base} + 1);
  bases_[base] = Base{true, std::string(listName), std::move(ordinals)};
}

const std::string* FileOrigins::Find(FileOrigin origin, std::uint32_t& ordinal) const {
  ordinal = 0;
  if (origin.base >= bases_.size() || !bases_[origin.base].known) return nullptr;
  const Base& base = bases_[origin.base];
  // Places without an entry have ordinal 0. With (4,1) and (9,2) stored, place 9 gives 2, while
  // place 5 also lands on (9,2), differs, and stays 0.
  const auto at = std::lower_bound(base.ordinals.begin(), base.ordinals.end(),
                                   std::pair<std::uint32_t, std::uint32_t>(origin.place, 0));
  if (at != base.ordinals.end() && at->first == origin.place) ordinal = at->second;
  return &base.listName;
}

std::optional<FileKey> FileOrigins::KeyOf(FileOrigin origin, std::string_view fileName) const {
  std::uint32_t ordinal = 0;
  const std::string* listName = Find(origin, ordinal);
  if (listName == nullptr) return std::nullopt;
  return FileKey{*listName, std::string(fileName), ordinal};
}

std::uint64_t FileOrigins::DigestOf(FileOrigin origin, std::string_view fileName) const {
  std::uint32_t ordinal = 0;
  const std::string* listName = Find(origin, ordinal);
  // An unknown base is digested with an empty list name and ordinal 0, the same key RankedKeys()
  // falls back to.
  return KeyDigest(listName != nullptr ? std::string_view(*listName) : std::string_view(), fileName, ordinal);
}

std::vector<FileKey> RankedKeys(const RankingTable& table, const FileOrigins& origins) {
  std::vector<FileKey> keys;
  keys.reserve(table.count());
  // Ranks count from 1, so rank i ends up at index i - 1.
  for (std::size_t i = 1; i <= table.count(); ++i) {
    const RankingTable::RankedFile file = table.Ranked(i);
    std::optional<FileKey> key = origins.KeyOf(file.origin(), file.fileName());
    keys.push_back(key ? std::move(*key) : FileKey{{}, std::string(file.fileName()), 0});
  }
  return keys;
}

std::vector<std::uint64_t> RankedDigests(const RankingTable& table, const FileOrigins& origins) {
  std::vector<std::uint64_t> digests;
  digests.reserve(table.count());
  for (std::size_t i = 1; i <= table.count(); ++i) {
    const RankingTable::RankedFile file = table.Ranked(i);
    digests.push_back(origins.DigestOf(file.origin(), file.fileName()));
  }
  return digests;
}

}  // namespace zolt
