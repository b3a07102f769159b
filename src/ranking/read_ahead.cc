/*
 * Runs ahead of the scan over the base list: it opens the file lists of coming bases, asks the
 * system to fetch their bytes and, when a background reader is there, has a Gatherer collect from
 * the records what the ranking and the history need. The scan drives it by calling Take for a base
 * and then Read as it consumes that list; both end in TopUp, which opens and asks for more within
 * the budgets. The shared state is lists_, in base order, with unread_ counting the bytes asked
 * for but not yet read and frontier_ the first list not yet asked for in full.
 */
#include "ranking/read_ahead.h"

#include <algorithm>
#include <new>
#include <utility>

#include "ranking/key_order.h"

namespace zolt {

namespace {

// The count's width is a template parameter, so it is chosen once per block and not per record. A
// tail shorter than a record is left out: with records of 100 bytes, a block of 250 gives those at
// 0 and 100.
template <CountField::Width Width>
void AppendSeen(std::span<const std::uint8_t> records, const FileRecordLayout& layout, std::vector<SeenFile>& seen) {
  for (std::size_t at = 0; at + layout.size <= records.size(); at += layout.size) {
    const std::span<const std::uint8_t> record = records.subspan(at, layout.size);
    SeenFile& file = seen.emplace_back();
    const std::string_view name = DecodeText(record, layout.fileName);
    file.length = static_cast<std::uint8_t>(std::min(name.size(), sizeof file.name));
    std::copy_n(name.begin(), file.length, file.name);
    file.downloads = DownloadsAt<Width>(record.data() + layout.downloads.offset);
  }
}

}  // namespace

// Joins the texts into one string and notes where each ends, so text i runs from ends[i - 1] (0
// for the first) to ends[i]. "abc", "" and "de" give "abcde" with ends 3, 3, 5; an empty text
// still adds its end, which keeps the index equal to the record's place.
void CollectDescriptions(std::span<const std::uint8_t> records, const FileRecordLayout& layout,
                         Descriptions& descriptions) {
  descriptions.ends.reserve(descriptions.ends.size() + records.size() / layout.size);
  for (std::size_t at = 0; at + layout.size <= records.size(); at += layout.size) {
    descriptions.bytes += DecodeText(records.subspan(at, layout.size), layout.description);
    descriptions.ends.push_back(descriptions.bytes.size());
  }
}

std::size_t CountWidthOf(const FileRecordLayout& layout) {
  return layout.downloads.width == CountField::Width::kUnsigned16 ? 2 : 4;
}

void AppendSeenFiles(std::span<const std::uint8_t> records, const FileRecordLayout& layout,
                     std::vector<SeenFile>& seen) {
  layout.downloads.width == CountField::Width::kUnsigned16
      ? AppendSeen<CountField::Width::kUnsigned16>(records, layout, seen)
      : AppendSeen<CountField::Width::kSigned32>(records, layout, seen);
}

ListReadAhead::Gatherer::Gatherer(const FileRecordLayout& recordLayout, const FileInfo& info, bool names,
                                  bool countsWanted, bool descriptionsWanted)
    : layout(recordLayout), counts(countsWanted), descriptions(descriptionsWanted) {
  files.info = info;
  files.names = names;
  // Room for the files the list holds now, as the scan makes it.
  if (names) files.seen.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(info.size / layout.size, 1 << 20)));
}

// Blocks must come in list order and start on a record boundary, as files are told apart by their
// place alone.
void ListReadAhead::Gatherer::Visit(std::span<const std::uint8_t> records) {
  if (counts) files.counts.Add(records, layout.size, layout.downloads.offset, CountWidthOf(layout));
  if (descriptions) CollectDescriptions(records, layout, files.descriptions);
  if (!files.names) return;
  // Marks where this block's files begin, so that earlier ones are not added again. The span is
  // made after the append, which may move the vector's storage.
  const std::size_t before = files.seen.size();
  AppendSeenFiles(records, layout, files.seen);
  files.records.Add(std::span(files.seen).subspan(before));
}

void ListReadAhead::Gatherer::End() {
  // Sorted here, beside the scan, which would otherwise wait on it.
  if (files.names) files.order = KeyOrderOf(files.seen);
}

ListReadAhead::ListReadAhead(FileSystem& files, const RunSettings& settings, const BoardLayout& layout,
                             const std::string& baseListPath, std::vector<const ExclusionList*> exclusions,
                             ListSink* sink, std::vector<const Baseline*> hot)
    : files_(files),
      settings_(settings),
      exclusions_(std::move(exclusions)),
      layout_(layout),
      sink_(sink),
      hot_(std::move(hot)) {
  if (exclusions_.empty()) exclusions_.push_back(&settings_.exclusions);
  reader_ = BackgroundReader::Start(files_, layout_.file.size);
  // On failure bases_ stays empty, so OpenNext finds nothing and each Take returns nothing.
  try {
    bases_.emplace(files_, baseListPath, layout_.fileBase.size);
  } catch (...) {
    // The scan has opened the same list; let it meet whatever this met.
    return;
  }
  TopUp();
}

ListReadAhead::~ListReadAhead() {
  reader_.reset();  // nothing reads the handles any more
  for (const List& list : lists_) {
    // A taken list's handle has passed to the caller of Take.
    if (!list.taken && list.handle != -1) files_.Close(list.handle);
  }
}

// Returns nothing when the list was not opened ahead or was already taken. The pointers handed out
// lead into the entry in lists_, which lives until a Take for a later base drops it.
std::optional<ListReadAhead::Taken> ListReadAhead::Take(std::uint64_t base, const std::string& path) {
  LetGoBefore(base);
  std::optional<Taken> taken;
  if (!lists_.empty()) {
    List& first = lists_.front();
    if (first.base == base && !first.taken && first.path == path) {
      first.taken = true;
      taken = Taken{first.handle, first.stream ? &*first.stream : nullptr,
                    first.gatherer ? &first.gatherer->files : nullptr};
    }
  }
  TopUp();
  return taken;
}

void ListReadAhead::Read(std::uint64_t bytes) {
  if (!lists_.empty() && lists_.front().taken) {
    List& list = lists_.front();
    // Only bytes that had been asked for leave unread_. With 100 asked, 80 read and 50 more now,
    // unread_ falls by 20, not 50.
    const std::uint64_t before = std::min(list.read, list.asked);
    list.read += bytes;
    unread_ -= std::min(list.read, list.asked) - before;
  }
  TopUp();
}

// Baselines that do not hold the list have no say, so with none holding it the answer is true.
bool ListReadAhead::Settled(std::string_view listName) const {
  return std::all_of(hot_.begin(), hot_.end(),
                     [&](const Baseline* since) { return !since->Holds(listName) || since->Settled(listName); });
}

void ListReadAhead::LetGoBefore(std::uint64_t base) {
  skipBefore_ = std::max(skipBefore_, base);
  while (!lists_.empty() && lists_.front().base < base) {
    List& list = lists_.front();
    // Gives back what was asked for but never read; otherwise the budget would shrink with each
    // list dropped early.
    unread_ -= list.asked - std::min(list.read, list.asked);
    if (!list.taken) {
      if (list.stream) list.stream->Stop();
      files_.Close(list.handle);
    }
    lists_.pop_front();
    // frontier_ is an index, so it moves down with the entries; at 0 the dropped list was itself
    // the frontier and its successor takes that place.
    if (frontier_ > 0) --frontier_;
  }
}

void ListReadAhead::TopUp() {
  // In bursts, once half of what was asked ahead is read: the system's file
  // layer may give the hints on a thread of its own, which then wakes once
  // for a few lists rather than for each.
  if (unread_ >= kBytesAhead / 2 && lists_.size() > kListsAhead / 2) return;
  while (unread_ < kBytesAhead) {
    if (frontier_ == lists_.size() && (lists_.size() >= kListsAhead || !OpenNext())) return;
    List& list = lists_[frontier_];
    // Bytes the scan has read already need no asking.
    if (list.taken && list.read > list.asked) list.asked = std::min(list.read, list.size);
    // Within the loop the budget has room, so a piece of 0 means the list is fully asked for. An
    // empty list is such a case, and frontier_ then moves on, which keeps the loop from standing
    // still.
    const std::uint64_t piece = std::min({kPrefetchPiece, list.size - list.asked, kBytesAhead - unread_});
    if (piece > 0) {
      files_.Prefetch(list.handle, list.asked, piece);
      list.asked += piece;
      unread_ += piece;
    }
    if (list.asked == list.size) ++frontier_;
  }
}

// Appends the next list that can be opened and returns true; false is final, because bases_ is
// dropped.
bool ListReadAhead::OpenNext() {
  while (bases_) {
    try {
      const RecordReader::Result record = bases_->Read();
      if (record.outcome != RecordReader::Outcome::kRecord) break;
      // Counted before any record is passed over, so that excluded and unopenable bases keep their
      // numbers and Take can match them with the scan's.
      const std::uint64_t number = nextBase_++;
      if (number < skipBefore_) continue;  // the scan is past it
      const FileBaseRecord base = DecodeFileBaseRecord(record.record, layout_.fileBase);
      // One exclusion list that lets the base through is enough to read it.
      if (std::none_of(exclusions_.begin(), exclusions_.end(),
                       [&](const ExclusionList* list) { return IsIncluded(*list, base.listName); })) {
        continue;
      }
      // The handle of -1 marks an entry not yet open, which the catch below removes.
      lists_.push_back(List{number, FileListPath(settings_.dataDir, base), -1, 0, 0, 0, false, std::nullopt, nullptr});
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
      if (reader_) {
        if (sink_ != nullptr || !hot_.empty()) {
          // Without a sink, hot_ cannot be empty here, so hotFiles is true and the next line never
          // reaches through the null sink_.
          const bool hotFiles = !hot_.empty() && (sink_ == nullptr || !Settled(base.listName.view()));
          const bool names = hotFiles || sink_->NeedsFiles(base.listName.view(), info);
          // A list read for the history is ranked against the hot nights too.
          list.gatherer =
              std::make_unique<Gatherer>(layout_.file, info, names, sink_ != nullptr, names && !hot_.empty());
        }
        list.stream.emplace(*reader_, reader_->Add(list.handle, list.gatherer.get()));
      }
      return true;
    } catch (const std::bad_alloc&) {
      throw;  // out of memory ends the run, as it does anywhere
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
