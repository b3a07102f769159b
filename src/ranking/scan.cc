#include "ranking/scan.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "board/records.h"
#include "console/coloured_text.h"
#include "core/run_end.h"
#include "core/run_settings.h"
#include "files/file_exists.h"
#include "files/record_reader.h"
#include "ranking/exclusion_report.h"
#include "ranking/key_order.h"
#include "ranking/read_ahead.h"
#include "text/text.h"

namespace zolt {
namespace {

// The list name fills 15 columns, so "Files: " always starts at column 28.
constexpr std::size_t kListNameColumns = 15;

// `text` cut to `width` bytes, or filled out to them with spaces.
std::string CutOrPadded(std::string_view text, std::size_t width) {
  std::string fitted(text.substr(0, width));
  fitted.resize(width, ' ');
  return fitted;
}

// The origin of the record at `at` in a block that starts at `block`.
FileOrigin PlaceOf(FileOrigin first, const std::uint8_t* block, const std::uint8_t* at, std::size_t size) {
  return {first.base, first.place + static_cast<std::uint32_t>(static_cast<std::size_t>(at - block) / size)};
}

// Offers the downloaded files among `records` (whole records of `layout`, one
// after another) and returns how many records there were. Only the count is
// read from a record the table turns away; the name and the description are
// decoded for one it might take.
// `first` is the origin of the block's first record; the others' places
// follow it.
template <CountField::Width Width>
std::size_t OfferRecords(std::span<const std::uint8_t> records, const FileRecordLayout& layout, RankingTable& table,
                         FileOrigin first) {
  const std::size_t size = layout.size;
  const std::uint8_t* const end = records.data() + records.size();
  for (const std::uint8_t* at = records.data(); at != end; at += size) {
    const std::uint32_t downloads = DownloadsAt<Width>(at + layout.downloads.offset);
    if (downloads == 0 || !table.MightAccept(downloads)) continue;
    const std::span<const std::uint8_t> record(at, size);
    table.Offer(downloads, DecodeText(record, layout.fileName), DecodeText(record, layout.description),
                PlaceOf(first, records.data(), at, size));
  }
  return records.size() / size;
}

// A table that the base being read feeds, and the patterns of the files it
// leaves out of that base.
struct BaseTarget {
  std::size_t target = 0;  // its place among the scan's targets
  RankingTable* table = nullptr;
  FilesLeftOut leftOut;
  const Baseline* since = nullptr;  // a hot target's: what it ranks against
};

// OfferRecords for several tables, or for files left out: a record's name
// and description are decoded once, for the first table that might take it.
template <CountField::Width Width>
std::size_t OfferRecordsToEach(std::span<const std::uint8_t> records, const FileRecordLayout& layout,
                               std::span<BaseTarget> targets, FileOrigin first) {
  const std::size_t size = layout.size;
  const std::uint8_t* const end = records.data() + records.size();
  // Floors only rise, so one below the lowest of them turns a record away
  // from every table at one comparison, as for a single table.
  std::uint32_t lowest = std::numeric_limits<std::uint32_t>::max();
  for (const BaseTarget& target : targets) lowest = std::min(lowest, target.table->AcceptFloor());
  lowest = std::max<std::uint32_t>(lowest, 1);
  for (const std::uint8_t* at = records.data(); at != end; at += size) {
    const std::uint32_t downloads = DownloadsAt<Width>(at + layout.downloads.offset);
    if (downloads < lowest) continue;
    const std::span<const std::uint8_t> record(at, size);
    std::string_view fileName;
    std::string_view description;
    bool decoded = false;
    for (BaseTarget& target : targets) {
      if (!target.table->MightAccept(downloads)) continue;
      if (!decoded) {
        fileName = DecodeText(record, layout.fileName);
        description = DecodeText(record, layout.description);
        decoded = true;
      }
      if (target.leftOut.LeavesOut(fileName)) continue;
      target.table->Offer(downloads, fileName, description, PlaceOf(first, records.data(), at, size));
    }
  }
  return records.size() / size;
}

template <CountField::Width Width>
std::size_t OfferBlock(std::span<const std::uint8_t> records, const FileRecordLayout& layout,
                       std::span<BaseTarget> targets, FileOrigin first) {
  if (targets.size() == 1 && targets.front().leftOut.empty()) {
    return OfferRecords<Width>(records, layout, *targets.front().table, first);
  }
  return OfferRecordsToEach<Width>(records, layout, targets, first);
}

// What the history gets of a base: where its list goes (none when an
// earlier base under the same list name gave it already), the numbering of
// lists of several bases, and where the files offered lie.
struct BaseHistory {
  ListSink* sink = nullptr;
  ListNumbering* numbering = nullptr;
  FileOrigins* origins = nullptr;
};

// What a base's files mean for the hot targets and the history, once all
// are read: their ordinals; the gains since each hot target's night,
// offered in the order of the list; the files for tonight's night.
// `order` is KeyOrderOf(seen) where the reading made it, else empty.
void FinishBase(std::uint32_t base, std::string_view listName, std::vector<SeenFile>& seen,
                std::vector<std::uint32_t> order, const Descriptions& descriptions, std::span<BaseTarget> hot,
                const BaseHistory& history, const FileInfo& file, std::uint64_t recordsDigest,
                std::uint64_t countsDigest) {
  if (order.size() != seen.size()) order = KeyOrderOf(seen);
  std::vector<SeenFile> ordered;
  ordered.reserve(order.size());
  for (const std::uint32_t i : order) {
    ordered.push_back(seen[i]);
    const SeenFile* before = ordered.size() > 1 ? &ordered[ordered.size() - 2] : nullptr;
    ordered.back().ordinal = before != nullptr && SameName(*before, ordered.back()) ? before->ordinal + 1 : 0;
  }
  if (history.numbering != nullptr) history.numbering->Continue(listName, ordered);
  std::vector<std::uint32_t> gains(hot.empty() ? 0 : seen.size());
  for (BaseTarget& target : hot) {
    const std::vector<SeenFile>* counts = target.since != nullptr ? target.since->Find(listName) : nullptr;
    if (counts == nullptr) continue;
    const std::vector<SeenFile>& keys = *counts;
    std::size_t k = 0;
    for (std::size_t o = 0; o < ordered.size(); ++o) {
      while (k < keys.size() && keys[k] < ordered[o]) ++k;
      const std::uint32_t before = k < keys.size() && SameKey(keys[k], ordered[o]) ? keys[k].downloads : 0;
      gains[order[o]] = ordered[o].downloads > before ? ordered[o].downloads - before : 0;
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
      if (gains[i] == 0 || !target.table->MightAccept(gains[i])) continue;
      if (target.leftOut.LeavesOut(seen[i].view())) continue;
      target.table->Offer(gains[i], seen[i].view(), descriptions[i], {base, static_cast<std::uint32_t>(i)});
    }
  }
  if (history.origins != nullptr) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ordinals;
    for (std::size_t o = 0; o < ordered.size(); ++o) {
      if (ordered[o].ordinal != 0) ordinals.emplace_back(order[o], ordered[o].ordinal);
    }
    std::sort(ordinals.begin(), ordinals.end());
    history.origins->AddBase(base, listName, std::move(ordinals));
  }
  if (history.sink != nullptr) history.sink->AddBase(listName, std::move(ordered), &file, recordsDigest, countsDigest);
}

// How often, at most, a long file list lets the console show what is
// pending and act on a break: well within the 100 ms that a user waits.
constexpr auto kPulseInterval = std::chrono::milliseconds(50);

// The files of the list at `path` (and their descriptions, when given),
// read again whole: a list whose file looked as the history last saw it,
// and whose counts say otherwise.
std::vector<SeenFile> ReadSeenFiles(FileSystem& files, const std::string& path, const FileRecordLayout& layout,
                                    Descriptions* descriptions) {
  std::vector<SeenFile> seen;
  RecordReader list(files, path, layout.size);
  for (auto records = list.NextRecords(); !records.empty(); records = list.NextRecords()) {
    AppendSeenFiles(records, layout, seen);
    if (descriptions != nullptr) CollectDescriptions(records, layout, *descriptions);
  }
  list.Close();
  return seen;
}

// Whether the base's list can have gained nothing for its hot targets: each
// ranks against a night of the history since which the list has not changed
// (or holds no night of it), so the list as the history saw it last gains
// nothing, and only the digest of its counts must tell that it is so.
bool HotSettled(std::span<const BaseTarget> hot, std::string_view listName) {
  return std::all_of(hot.begin(), hot.end(), [&](const BaseTarget& target) {
    return !target.since->Holds(listName) || target.since->Settled(listName);
  });
}

// What the reading of one list gathered beyond the offers: its files (when
// they are wanted), their descriptions (for hot targets), and the digests.
struct ListRead {
  FileInfo file;
  bool names = false;  // its files were gathered
  std::vector<SeenFile> seen;
  std::vector<std::uint32_t> order;  // KeyOrderOf(seen) where the reading made it
  Descriptions descriptions;
  std::uint64_t countsDigest = 0;
  std::uint64_t recordsDigest = 0;
};

// The list read for the targets and the history: what the read-ahead
// gathered beside the reading, or what the history needs of it, gathered
// here, and its ordinals and gains (FinishBase).
void FinishList(ListRead& read, std::uint32_t base, std::string_view listName, const std::string& path,
                FileSystem& files, const FileRecordLayout& layout, std::span<BaseTarget> hot,
                const BaseHistory& history) {
  if (!read.names && history.sink != nullptr) {
    if (history.sink->AddUnchanged(listName, read.file, read.countsDigest)) {
      // As it was, so no name is twice in it: every ordinal is 0; and it
      // gained nothing since its hot targets' nights.
      if (history.origins != nullptr) history.origins->AddBase(base, listName);
      return;
    }
    read.descriptions = Descriptions{};
    read.seen = ReadSeenFiles(files, path, layout, hot.empty() ? nullptr : &read.descriptions);
    read.recordsDigest = DigestOfRecords(read.seen);
    read.names = true;
  }
  if (read.names || history.sink != nullptr || history.origins != nullptr) {
    FinishBase(base, listName, read.seen, std::move(read.order), read.descriptions, hot, history, read.file,
               read.recordsDigest, read.countsDigest);
  }
}

// Reads every record of the base's open file list, offering the downloaded
// ones and telling the read-ahead how far it has come; returns the number of
// records. `gathered`, when given, is what the read-ahead gathered of the
// list for the history as it was read.
std::uint64_t ScanFileList(RecordReader& list, FileSystem& files, const FileRecordLayout& layout,
                           std::span<BaseTarget> targets, std::span<BaseTarget> hot, std::uint32_t base,
                           std::string_view listName, const BaseHistory& history, ListReadAhead& readAhead,
                           GatheredFiles* gathered, Console& console) {
  std::uint64_t filesInBase = 0;
  ListRead read;
  read.file = gathered != nullptr ? gathered->info : list.InfoAtOpen();
  // The history needs a list's files only when its file is not as it saw it
  // last; the origins alone, for every list (its ordinals); hot targets,
  // unless the list gained nothing for them.
  // A list read ahead had that asked when it was opened.
  const bool hotFiles = !hot.empty() && (history.sink == nullptr || !HotSettled(hot, listName));
  read.names = gathered != nullptr
                   ? gathered->names
                   : hotFiles || (history.sink != nullptr ? history.sink->NeedsFiles(listName, read.file)
                                                          : history.origins != nullptr);
  const bool here = gathered == nullptr;  // gathered beside the reading where the list is read ahead
  const bool collect = read.names && here;
  CountsDigest counts;
  // Room for the files the list holds now (it may grow while it is read).
  if (collect)
    read.seen.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(list.SizeAtOpen() / layout.size, 1 << 20)));
  auto nextPulse = std::chrono::steady_clock::now() + kPulseInterval;
  // A block at a time: a few hundred records, and no system call, allocation
  // or console work between them. Work due every so often in a long list
  // belongs between blocks.
  for (auto records = list.NextRecords(); !records.empty(); records = list.NextRecords()) {
    const bool narrow = layout.downloads.width == CountField::Width::kUnsigned16;
    if (!targets.empty()) {
      const FileOrigin first{base, static_cast<std::uint32_t>(filesInBase)};
      narrow ? OfferBlock<CountField::Width::kUnsigned16>(records, layout, targets, first)
             : OfferBlock<CountField::Width::kSigned32>(records, layout, targets, first);
    }
    if (collect) AppendSeenFiles(records, layout, read.seen);
    if (here && history.sink != nullptr)
      counts.Add(records, layout.size, layout.downloads.offset, CountWidthOf(layout));
    if (here && read.names && !hot.empty()) CollectDescriptions(records, layout, read.descriptions);
    filesInBase += records.size() / layout.size;
    readAhead.Read(records.size());
    if (const auto now = std::chrono::steady_clock::now(); now >= nextPulse) {
      console.Pulse();
      nextPulse = now + kPulseInterval;
    }
  }
  list.Close();
  // Every block is visited once the list has ended.
  read.countsDigest = counts.Value();
  if (gathered != nullptr) {
    read.seen = std::move(gathered->seen);
    read.order = std::move(gathered->order);
    read.descriptions = std::move(gathered->descriptions);
    read.countsDigest = gathered->counts.Value();
    read.recordsDigest = read.names ? gathered->records.Value() : 0;
  } else if (read.names) {
    read.recordsDigest = DigestOfRecords(read.seen);
  }
  FinishList(read, base, listName, list.path(), files, layout, hot, history);
  return filesInBase;
}

std::string Counted(std::uint32_t bases) { return InsertThousands(NumberText(static_cast<std::int32_t>(bases), 1)); }

// The file lists read so far, by the file each one is, with the name of the
// base that first read it and the targets it has fed: two bases may reach
// one list (the same path twice, a link, another spelling of the path), and
// its files go to each target once.
class ListsRead {
 public:
  // Kept small: a board of ten thousand lists holds ten thousand of these.
  struct Reading {
    std::string baseName;
    std::uint64_t fed = 0;        // by a target's place, bit by bit: the first 64...
    std::vector<bool> fedBeyond;  // ...and the rest, on the rare run of more targets
    // The list names its files went into the snapshot under, each after a
    // byte of its length (a list name is at most kListNameSize bytes): most
    // lists have one, short enough to need no memory of its own.
    std::string lists;
    bool Fed(std::size_t target) const {
      if (target < 64) return (fed >> target & 1) != 0;
      return target - 64 < fedBeyond.size() && fedBeyond[target - 64];
    }
    void Feed(std::size_t target) {
      if (target < 64) {
        fed |= std::uint64_t{1} << target;
        return;
      }
      if (fedBeyond.size() <= target - 64) fedBeyond.resize(target - 63);
      fedBeyond[target - 64] = true;
    }
    bool Recorded(std::string_view listName) const {
      for (std::size_t at = 0; at < lists.size();) {
        const std::size_t length = static_cast<unsigned char>(lists[at]);
        if (std::string_view(lists).substr(at + 1, length) == listName) return true;
        at += 1 + length;
      }
      return false;
    }
  };
  // The earlier reading of the file, or nothing. A file of unknown identity
  // was never read before.
  const Reading* Find(const FileIdentity& identity) const {
    if (!identity.known()) return nullptr;
    const auto found = readBy_.find(identity);
    return found == readBy_.end() ? nullptr : &found->second;
  }
  // The file has been read as `baseName`'s list for `targets`.
  void Note(const FileIdentity& identity, std::string_view baseName, std::span<const BaseTarget> targets) {
    if (!identity.known()) return;
    Reading& reading = readBy_.try_emplace(identity, Reading{std::string(baseName), 0, {}, {}}).first->second;
    for (const BaseTarget& target : targets) reading.Feed(target.target);
  }
  // The file's files went into the snapshot under `listName`.
  void NoteRecorded(const FileIdentity& identity, std::string_view listName) {
    if (!identity.known()) return;
    Reading& reading = readBy_[identity];
    if (reading.Recorded(listName)) return;
    reading.lists.push_back(static_cast<char>(listName.size()));
    reading.lists.append(listName);
  }

 private:
  struct Hash {
    std::size_t operator()(const FileIdentity& id) const {
      return std::hash<std::uint64_t>()(id.low ^ (id.high * 0x9E3779B97F4A7C15u) ^ (id.volume << 32 | id.volume >> 32));
    }
  };
  std::unordered_map<FileIdentity, Reading, Hash> readBy_;
};

// Drops from `targets` those that `reading` fed already.
void DropFed(std::vector<BaseTarget>& targets, const ListsRead::Reading& reading) {
  std::erase_if(targets, [&](const BaseTarget& target) { return reading.Fed(target.target); });
}

// What a base is called on the screen: its name without colour codes, or
// its list's name when that leaves nothing.
std::string Called(const FileBaseRecord& base) {
  std::string name = TrimRight(StripColourCodes(base.baseName));
  return name.empty() ? base.listName.str() : name;
}

// After "Same list as " from column 35, a name ends in column 79 at the
// latest, so that the line never wraps.
constexpr std::size_t kSharerColumns = 32;

}  // namespace

RankingTable ScanFileBases(RunSettings& settings, Console& console, FileSystem& files, const Baseline* since,
                           ListSink* sink, FileOrigins* origins) {
  RankingTable table = CreateRankingTable(settings.requestedCount);
  const ScanTarget target{&settings.exclusions,       &settings.leftOut,       &table, since, {},
                          settings.exclusionFileName, settings.leftOutFileName};
  ScanFileBasesFor(settings, std::span(&target, 1), console, files, sink, origins);
  settings.requestedCount = table.count();
  return table;
}

namespace {

// One scan of the base list: the bases in turn, each offered to the targets
// that include it, then the totals.
class Scan {
 public:
  Scan(const RunSettings& settings, std::span<const ScanTarget> targets, Console& console, FileSystem& files,
       ListSink* sink, FileOrigins* origins)
      : settings_(settings),
        targets_(targets),
        console_(console),
        files_(files),
        sink_(sink),
        origins_(origins),
        layout_(LayoutOf(settings.layout)),
        buffer_(layout_.file.size) {
    reports_.reserve(targets.size());
    for (const ScanTarget& target : targets) {
      hotTargets_ += target.since != nullptr ? 1 : 0;
      reports_.emplace_back(*target.exclusions, *target.leftOut);
      exclusions_.push_back(target.exclusions);
    }
  }

  void Run() {
    console_.NewLine();
    LearnListNames();
    RecordReader bases(files_, BaseListPath(settings_.dataDir), layout_.fileBase.size);
    // A hot run has the files and descriptions of the lists that may have
    // gained gathered beside the scan.
    std::vector<const Baseline*> hot;
    for (const ScanTarget& target : targets_) {
      if (target.since != nullptr) hot.push_back(target.since);
    }
    ListReadAhead readAhead(files_, settings_, layout_, BaseListPath(settings_.dataDir), exclusions_, sink_,
                            std::move(hot));
    while (const auto record = bases.Next()) {
      ++basesRead_;
      const FileBaseRecord base = DecodeFileBaseRecord(*record, layout_.fileBase);
      WriteColoured(console_, {{Colour::kCyan, "Processing: "},
                               Name(Colour::kLightGreen, CutOrPadded(base.listName, kListNameColumns))});
      WriteColoured(console_, {{Colour::kCyan, "Files: "}});
      console_.SetColour(Colour::kLightRed);
      ChooseTargets(base);
      ReadBase(base, readAhead);
      if (!noHistory_.empty()) {
        std::string names;
        for (const std::string_view name : noHistory_) names += (names.empty() ? ": " : ", ") + std::string(name);
        WriteColoured(console_, {{Colour::kWhite, " (no history yet"},
                                 Name(Colour::kWhite, hotTargets_ > 1 ? names : ""),
                                 {Colour::kWhite, ")"}});
      }
      console_.NewLine();
    }
    bases.Close();
    if (sink_ != nullptr) sink_->Finish();
    WriteTotals();
  }

 private:
  // A list of several bases is numbered, and recorded, once across them
  // all: which lists have several is learnt first.
  void LearnListNames() {
    if (sink_ == nullptr && origins_ == nullptr) return;
    std::vector<std::string> listNames;
    RecordReader all(files_, BaseListPath(settings_.dataDir), layout_.fileBase.size);
    while (const auto record = all.Next())
      listNames.emplace_back(DecodeFileBaseRecord(*record, layout_.fileBase).listName.view());
    all.Close();
    numbering_ = ListNumbering(listNames);
    if (sink_ != nullptr) sink_->ExpectBases(listNames);
    if (origins_ != nullptr) origins_->Reserve(listNames.size());
  }

  // The targets that include the base, and the hot ones that cannot rank it.
  void ChooseTargets(const FileBaseRecord& base) {
    feeding_.clear();
    hot_.clear();
    noHistory_.clear();
    for (std::size_t i = 0; i < targets_.size(); ++i) {
      // Every report notes every base, so that each tells what its own lines did.
      if (reports_[i].LeftOut(base)) continue;
      const ScanTarget& target = targets_[i];
      if (target.since == nullptr) {
        feeding_.push_back({i, target.table, target.leftOut->For(base.listName), nullptr});
      } else {
        hot_.push_back({i, target.table, target.leftOut->For(base.listName), target.since});
        if (target.since->Holds(base.listName)) {
          target.since->NoteRanked();
        } else {
          noHistory_.push_back(target.name);
        }
      }
    }
  }

  // The rest of the base's line: its list read, or why not.
  void ReadBase(const FileBaseRecord& base, ListReadAhead& readAhead) {
    if (feeding_.empty() && hot_.empty()) {
      WriteColoured(console_, {{Colour::kWhite, "Not Processed"}});
      ++basesSkipped_;
      return;
    }
    const std::string path = FileListPath(settings_.dataDir, base);
    if (!FileExists(files_, path)) {
      WriteColoured(console_, {{Colour::kWhite, "None"}});
      noHistory_.clear();  // nothing to rank
      // Read, and holds no file.
      if (sink_ != nullptr) sink_->AddBase(base.listName.view(), {}, nullptr, DigestOfRecords({}), 0);
      return;
    }
    std::optional<RecordReader> list;
    GatheredFiles* gathered = nullptr;
    if (const auto opened = readAhead.Take(basesRead_ - 1, path); opened && opened->source != nullptr) {
      list.emplace(files_, path, opened->handle, layout_.file.size, *opened->source);
      gathered = opened->gathered;
    } else if (opened) {
      list.emplace(files_, path, opened->handle, layout_.file.size, buffer_.bytes());
    } else {
      list.emplace(files_, path, layout_.file.size, buffer_.bytes());
    }
    const ListsRead::Reading* earlier = listsRead_.Find(list->identity());
    if (earlier != nullptr) {
      DropFed(feeding_, *earlier);
      DropFed(hot_, *earlier);
    }
    if (earlier != nullptr && feeding_.empty() && hot_.empty()) {
      list->Close();
      noHistory_.clear();  // its files are ranked as the earlier base's
      WriteColoured(console_, {{Colour::kWhite, "Same list as "},
                               Name(Colour::kWhite, earlier->baseName.substr(0, kSharerColumns))});
      return;
    }
    // A list an earlier base read under the same name is in tonight's night already.
    const bool recordFiles = earlier == nullptr || !earlier->Recorded(base.listName);
    const BaseHistory history{recordFiles ? sink_ : nullptr, &numbering_, origins_};
    listsRead_.Note(list->identity(), Called(base), feeding_);
    listsRead_.Note(list->identity(), Called(base), hot_);
    listsRead_.NoteRecorded(list->identity(), base.listName);
    console_.WriteNumber(
        static_cast<std::int64_t>(ScanFileList(*list, files_, layout_.file, feeding_, hot_, basesRead_ - 1,
                                               base.listName, history, readAhead, gathered, console_)));
  }

  void WriteTotals() {
    console_.NewLine();
    WriteColoured(console_, {{Colour::kLightBlue, "Total of "},
                             {Colour::kYellow, Counted(basesRead_ - basesSkipped_)},
                             {Colour::kLightBlue, " file bases.\n"}});
    if (basesSkipped_ > 0) {
      WriteColoured(console_, {{Colour::kYellow, Counted(basesSkipped_)},
                               {Colour::kLightBlue, " file bases were not included in your file list.\n"}});
    }
    for (std::size_t i = 0; i < targets_.size(); ++i)
      reports_[i].Write(console_, targets_[i].exclusionFileName, targets_[i].leftOutFileName);
    console_.SetColour(Colour::kLightGrey);
  }

  const RunSettings& settings_;
  std::span<const ScanTarget> targets_;
  Console& console_;
  FileSystem& files_;
  ListSink* sink_;
  FileOrigins* origins_;
  const BoardLayout& layout_;
  RecordBlock buffer_;  // one for every file list of the run
  // Wide enough for any board: a count of bases never wraps.
  std::uint32_t basesRead_ = 0;
  std::uint32_t basesSkipped_ = 0;
  std::size_t hotTargets_ = 0;
  std::vector<ExclusionReport> reports_;
  std::vector<const ExclusionList*> exclusions_;
  ListsRead listsRead_;
  ListNumbering numbering_;
  // The base's: the targets it feeds, the hot ones, and those that cannot rank it.
  std::vector<BaseTarget> feeding_;
  std::vector<BaseTarget> hot_;
  std::vector<std::string_view> noHistory_;
};

}  // namespace

void ScanFileBasesFor(const RunSettings& settings, std::span<const ScanTarget> targets, Console& console,
                      FileSystem& files, ListSink* sink, FileOrigins* origins) {
  Scan(settings, targets, console, files, sink, origins).Run();
}

}  // namespace zolt
