// A whole history file written front to back: a history converted from an
// older format, or one written anew when its dead records outgrow the live
// ones. Each list's history is one record, then the bulletins, then one
// commit that names them all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "history/records.h"
#include "history/states.h"

namespace zolt::history {

class ImageWriter {
 public:
  // Writes through `write`, the file's header at once.
  explicit ImageWriter(std::function<void(std::string_view)> write);

  // The id the next list gets (0 for the first, then one more each).
  std::uint32_t NextId() const { return static_cast<std::uint32_t>(lists_.size()); }
  // A list's whole history, its builder made with NextId(); `lastDay` is
  // the day of its newest state, `stat` what tells its file unchanged (none:
  // not known). False, and nothing written, when it is larger than a record
  // can be. REQUIRES: the builder holds a state.
  bool AddList(std::string_view name, ListHistoryBuilder& builder, Day lastDay, const ListStat* stat = nullptr);
  void AddBulletin(const BulletinRecord& bulletin);
  // The commit, of `day`, with every night the history keeps (the lists
  // they read by the ids AddList gave). Nothing may be added after it.
  void Finish(Day day, std::vector<NightRecord> nights);
  std::uint64_t size() const { return size_; }

 private:
  std::uint64_t Put(Kind kind, std::string_view payload);

  std::function<void(std::string_view)> write_;
  std::uint64_t size_ = 0;
  std::vector<ListEdit> lists_;
  std::vector<BulletinEdit> bulletins_;
};

}  // namespace zolt::history
