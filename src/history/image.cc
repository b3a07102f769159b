/*
 * Streams records through write_ as they come, with size_ running along as the next one's offset.
 * AddList and AddBulletin gather what the closing commit must say of each record, and Finish
 * writes that commit last.
 */
#include "history/image.h"

#include <algorithm>
#include <utility>

namespace zolt::history {

ImageWriter::ImageWriter(std::function<void(std::string_view)> write) : write_(std::move(write)) {
  const std::string header = FileHeader();
  write_(header);
  size_ = header.size();
}

std::uint64_t ImageWriter::Put(Kind kind, std::string_view payload) {
  const std::uint64_t at = size_;
  const std::string header = RecordHeader(kind, payload);
  write_(header);
  write_(payload);
  size_ += header.size() + payload.size();
  return at;
}

bool ImageWriter::AddList(std::string_view name, ListHistoryBuilder& builder, Day lastDay, const ListStat* stat) {
  const std::string payload = builder.Finish();
  // Returning before lists_ grows leaves NextId() as it was: the next list gets this id.
  if (payload.size() > kMaxPayload) return false;
  ListEdit edit;
  edit.id = NextId();
  edit.name = std::string(name);
  ListHead head;
  head.at = Put(Kind::kListHistory, payload);
  head.chainLength = 1;
  // A chain's bytes count the record headers too, as the record takes that much of the file.
  head.chainBytes = kRecordHeaderSize + payload.size();
  head.day = lastDay;
  edit.head = head;
  if (stat != nullptr) edit.stat = *stat;
  lists_.push_back(std::move(edit));
  return true;
}

void ImageWriter::AddBulletin(const BulletinRecord& bulletin) {
  const std::string payload = BulletinPayload(bulletin);
  BulletinEdit edit{bulletin.name, Put(Kind::kBulletin, payload),
                    static_cast<std::uint32_t>(kRecordHeaderSize + payload.size()), bulletin.listed.day};
  bulletins_.push_back(std::move(edit));
}

void ImageWriter::Finish(Day day, std::vector<NightRecord> nights) {
  Commit commit;
  commit.day = day;
  commit.full = true;
  commit.nights = std::move(nights);
  commit.lists = std::move(lists_);
  std::sort(bulletins_.begin(), bulletins_.end(),
            [](const BulletinEdit& a, const BulletinEdit& b) { return a.name < b.name; });
  commit.bulletins = std::move(bulletins_);
  // Ids run from 0 without gaps, so the count is the next free one.
  commit.nextId = static_cast<std::uint32_t>(commit.lists.size());
  // size_ is still the commit's own offset here; Put moves it on afterwards.
  Put(Kind::kCommit, CommitPayload(commit, size_));
}

}  // namespace zolt::history
