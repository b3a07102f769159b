// Fuzz target: the history's readers, on files of any bytes: a history of
// one file (and a list's block), and the store's index. A history it takes
// must write out as one it takes again, the same, and bear the lookups,
// its bulletins' rows and a new night; an index it takes must write out
// the same.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "files/file_system.h"
#include "ranking/history.h"
#include "ranking/history_store.h"

namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zolt;
  // The input as it is, and with its body's size and checksum made to
  // match, so that mutations reach the decoder behind the checksum.
  (void)History::Decode(std::span(data, size));
  std::vector<std::uint8_t> fixed(data, data + size);
  if (fixed.size() >= 32) {
    const std::uint64_t bodySize = fixed.size() - 32;
    const std::uint64_t sum = Checksum(std::span(fixed).subspan(32));
    for (int i = 0; i < 8; ++i) {
      fixed[16 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bodySize >> (8 * i));
      fixed[24 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (8 * i));
    }
  }
  {
    // Decoding and encoding an index call no file system.
    HistoryStore index(SystemFileSystem());
    if (!HistoryStore::DecodeIndex(fixed, index)) {
      const std::string written = index.EncodeIndex();
      HistoryStore again(SystemFileSystem());
      if (HistoryStore::DecodeIndex(Bytes(written), again) || again.EncodeIndex() != written) __builtin_trap();
    }
  }
  auto decoded = History::Decode(fixed);
  if (!std::holds_alternative<History>(decoded)) return 0;
  History& history = std::get<History>(decoded);
  const std::string written = history.Encode();
  auto again = History::Decode(Bytes(written));
  if (!std::holds_alternative<History>(again) || std::get<History>(again).Encode() != written) __builtin_trap();

  const std::vector<Day> days = history.Days();
  const Day today = days.empty() ? 0 : days.back() + 1;
  std::vector<FileKey> keys;
  for (const int period : {1, 7, 90}) {
    const History::Since since = history.CountsSince(today, period);
    for (const std::string& list : since.lists) {
      const ListCounts* counts = since.Find(list);
      if (counts == nullptr || counts->keys.size() != counts->counts.size()) __builtin_trap();
      for (const SeenFile& key : counts->keys) {
        if (history.CountsOf(list, key.view(), key.ordinal).size() != days.size()) __builtin_trap();
        keys.push_back({list, std::string(key.view()), key.ordinal});
      }
    }
  }
  const std::vector<std::vector<std::uint32_t>> each = history.CountsOfEach(keys);
  if (each.size() != keys.size()) __builtin_trap();
  for (const std::vector<std::uint32_t>& counts : each) {
    if (counts.size() != days.size()) __builtin_trap();
  }
  for (const std::string name : {"ZOLT", "TOP10"}) {
    if (const ListedBulletin* listed = history.BulletinOf(name)) {
      if (listed->isNew.size() != listed->rows.size()) __builtin_trap();
      if (NewRows(listed->rows, listed->rows) != std::vector<bool>(listed->rows.size(), false)) __builtin_trap();
    }
  }
  SeenFile file;
  file.name[0] = 'A';
  file.length = 1;
  file.downloads = 3;
  history.Add(today, {{"A", {file}}, {"B", {}}});
  auto added = History::Decode(Bytes(history.Encode()));
  if (!std::holds_alternative<History>(added)) __builtin_trap();
  return 0;
}
