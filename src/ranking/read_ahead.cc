#include "ranking/read_ahead.h"

#include <algorithm>
#include <utility>

namespace zolt {

ListReadAhead::ListReadAhead(FileSystem& files, const RunSettings& settings, const BoardLayout& layout,
                             const std::string& baseListPath, std::vector<const ExclusionList*> exclusions)
    : files_(files), settings_(settings), exclusions_(std::move(exclusions)), layout_(layout) {
  if (exclusions_.empty()) exclusions_.push_back(&settings_.exclusions);
  try {
    bases_.emplace(files_, baseListPath, layout_.fileBase.size);
  } catch (...) {
    // The scan has opened the same list; let it meet whatever this met.
    return;
  }
  TopUp();
}

ListReadAhead::~ListReadAhead() {
  for (const List& list : lists_) {
    if (!list.taken && list.handle != -1) files_.Close(list.handle);
  }
}

std::optional<FileHandle> ListReadAhead::Take(std::uint64_t base, const std::string& path) {
  LetGoBefore(base);
  std::optional<FileHandle> handle;
  if (!lists_.empty()) {
    List& first = lists_.front();
    if (first.base == base && !first.taken && first.path == path) {
      first.taken = true;
      handle = first.handle;
    }
  }
  TopUp();
  return handle;
}

void ListReadAhead::Read(std::uint64_t bytes) {
  if (!lists_.empty() && lists_.front().taken) {
    List& list = lists_.front();
    const std::uint64_t before = std::min(list.read, list.asked);
    list.read += bytes;
    unread_ -= std::min(list.read, list.asked) - before;
  }
  TopUp();
}

void ListReadAhead::LetGoBefore(std::uint64_t base) {
  skipBefore_ = std::max(skipBefore_, base);
  while (!lists_.empty() && lists_.front().base < base) {
    const List& list = lists_.front();
    unread_ -= list.asked - std::min(list.read, list.asked);
    if (!list.taken) files_.Close(list.handle);
    lists_.pop_front();
    if (frontier_ > 0) --frontier_;
  }
}

void ListReadAhead::TopUp() {
  while (unread_ < kBytesAhead) {
    if (frontier_ == lists_.size() && (lists_.size() >= kListsAhead || !OpenNext())) return;
    List& list = lists_[frontier_];
    // Bytes the scan has read already need no asking.
    if (list.taken && list.read > list.asked) list.asked = std::min(list.read, list.size);
    const std::uint64_t piece = std::min({kPrefetchPiece, list.size - list.asked, kBytesAhead - unread_});
    if (piece > 0) {
      files_.Prefetch(list.handle, list.asked, piece);
      list.asked += piece;
      unread_ += piece;
    }
    if (list.asked == list.size) ++frontier_;
  }
}

bool ListReadAhead::OpenNext() {
  while (bases_) {
    try {
      const RecordReader::Result record = bases_->Read();
      if (record.outcome != RecordReader::Outcome::kRecord) break;
      const std::uint64_t number = nextBase_++;
      if (number < skipBefore_) continue;  // the scan is past it
      const FileBaseRecord base = DecodeFileBaseRecord(record.record, layout_.fileBase);
      if (std::none_of(exclusions_.begin(), exclusions_.end(),
                       [&](const ExclusionList* list) { return IsIncluded(*list, base.listName); })) {
        continue;
      }
      lists_.push_back(List{number, FileListPath(settings_.dataDir, base), -1, 0});
      List& list = lists_.back();
      FileInfo info;
      if (files_.OpenRead(list.path, list.handle) != 0) {
        lists_.pop_back();
        continue;
      }
      if (files_.GetHandleInfo(list.handle, info) != 0 || info.kind != FileKind::kRegular) {
        files_.Close(list.handle);
        lists_.pop_back();
        continue;
      }
      list.size = info.size;
      return true;
    } catch (...) {
      // Reading the base list failed, or a path could not be made this
      // machine's: the scan meets the same in its turn.
      if (!lists_.empty() && lists_.back().handle == -1) lists_.pop_back();
      break;
    }
  }
  bases_.reset();
  return false;
}

}  // namespace zolt
