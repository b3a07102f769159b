#include "ranking/scan.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "board/records.h"
#include "console/coloured_text.h"
#include "core/run_end.h"
#include "core/run_settings.h"
#include "files/file_exists.h"
#include "files/record_reader.h"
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

// Offers the downloaded files among `records` (whole records of `layout`, one
// after another) and returns how many records there were. Only the count is
// read from a record the table turns away; the name and the description are
// decoded for one it might take.
template <CountField::Width Width>
std::size_t OfferRecords(std::span<const std::uint8_t> records, const FileRecordLayout& layout, RankingTable& table) {
  const std::size_t size = layout.size;
  const std::uint8_t* const end = records.data() + records.size();
  for (const std::uint8_t* at = records.data(); at != end; at += size) {
    const std::uint32_t downloads = DownloadsAt<Width>(at + layout.downloads.offset);
    if (downloads == 0 || !table.MightAccept(downloads)) continue;
    const std::span<const std::uint8_t> record(at, size);
    table.Offer(downloads, DecodeText(record, layout.fileName), DecodeText(record, layout.description));
  }
  return records.size() / size;
}

// A table that the base being read feeds, and the patterns of the files it
// leaves out of that base.
struct BaseTarget {
  RankingTable* table = nullptr;
  std::vector<std::string_view> leftOut;
};

// OfferRecords for several tables, or for files left out: a record's name
// and description are decoded once, for the first table that might take it.
template <CountField::Width Width>
std::size_t OfferRecordsToEach(std::span<const std::uint8_t> records, const FileRecordLayout& layout,
                               std::span<BaseTarget> targets) {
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
      if (!target.leftOut.empty() && LeavesOut(target.leftOut, fileName)) continue;
      target.table->Offer(downloads, fileName, description);
    }
  }
  return records.size() / size;
}

template <CountField::Width Width>
std::size_t OfferBlock(std::span<const std::uint8_t> records, const FileRecordLayout& layout,
                       std::span<BaseTarget> targets) {
  if (targets.size() == 1 && targets.front().leftOut.empty()) {
    return OfferRecords<Width>(records, layout, *targets.front().table);
  }
  return OfferRecordsToEach<Width>(records, layout, targets);
}

// How often, at most, a long file list lets the console show what is
// pending and act on a break: well within the 100 ms that a user waits.
constexpr auto kPulseInterval = std::chrono::milliseconds(50);

// Reads every record of the base's file list through `buffer`, offering the
// downloaded ones; returns the number of records.
std::uint64_t ScanFileList(FileSystem& files, const std::string& path, const FileRecordLayout& layout,
                           std::span<std::uint8_t> buffer, std::span<BaseTarget> targets, Console& console) {
  RecordReader list(files, path, layout.size, buffer);
  std::uint64_t filesInBase = 0;
  auto nextPulse = std::chrono::steady_clock::now() + kPulseInterval;
  // A block at a time: a few hundred records, and no system call, allocation
  // or console work between them. Work due every so often in a long list
  // belongs between blocks.
  for (auto records = list.NextRecords(); !records.empty(); records = list.NextRecords()) {
    const std::size_t inBlock = layout.downloads.width == CountField::Width::kUnsigned16
                                    ? OfferBlock<CountField::Width::kUnsigned16>(records, layout, targets)
                                    : OfferBlock<CountField::Width::kSigned32>(records, layout, targets);
    filesInBase += inBlock;
    if (const auto now = std::chrono::steady_clock::now(); now >= nextPulse) {
      console.Pulse();
      nextPulse = now + kPulseInterval;
    }
  }
  list.Close();
  return filesInBase;
}

std::string Counted(std::uint32_t bases) { return InsertThousands(NumberText(static_cast<std::int32_t>(bases), 1)); }

}  // namespace

RankingTable ScanFileBases(RunSettings& settings, Console& console, FileSystem& files) {
  RankingTable table = CreateRankingTable(settings.requestedCount);
  const ScanTarget target{&settings.exclusions, &settings.leftOut, &table};
  ScanFileBasesFor(settings, std::span(&target, 1), console, files);
  settings.requestedCount = table.count();
  return table;
}

void ScanFileBasesFor(const RunSettings& settings, std::span<const ScanTarget> targets, Console& console,
                      FileSystem& files) {
  const BoardLayout& layout = LayoutOf(settings.layout);
  // One buffer for every file list of the run.
  RecordBlock buffer(layout.file.size);
  console.NewLine();

  // Wide enough for any board: a count of bases never wraps.
  std::uint32_t basesRead = 0;
  std::uint32_t basesSkipped = 0;
  std::vector<BaseTarget> feeding;
  RecordReader bases(files, BaseListPath(settings.dataDir), layout.fileBase.size);
  while (const auto record = bases.Next()) {
    ++basesRead;
    const FileBaseRecord base = DecodeFileBaseRecord(*record, layout.fileBase);
    // The name is the board's data: written as glyphs, never read for line ends.
    WriteColoured(console, {{Colour::kCyan, "Processing: "}});
    console.SetColour(Colour::kLightGreen);
    console.Write(CutOrPadded(base.listName, kListNameColumns));
    WriteColoured(console, {{Colour::kCyan, "Files: "}});
    console.SetColour(Colour::kLightRed);

    feeding.clear();
    for (const ScanTarget& target : targets) {
      if (IsIncluded(*target.exclusions, base.listName)) {
        feeding.push_back({target.table, PatternsFor(*target.leftOut, base.listName)});
      }
    }
    if (feeding.empty()) {
      WriteColoured(console, {{Colour::kWhite, "Not Processed"}});
      ++basesSkipped;
    } else if (const std::string path = FileListPath(settings.dataDir, base); !FileExists(files, path)) {
      WriteColoured(console, {{Colour::kWhite, "None"}});
    } else {
      console.WriteNumber(
          static_cast<std::int64_t>(ScanFileList(files, path, layout.file, buffer.bytes(), feeding, console)));
    }
    console.NewLine();
  }
  bases.Close();

  console.NewLine();
  WriteColoured(console, {{Colour::kLightBlue, "Total of "},
                          {Colour::kYellow, Counted(basesRead - basesSkipped)},
                          {Colour::kLightBlue, " file bases.\n"}});
  if (basesSkipped > 0) {
    WriteColoured(console, {{Colour::kYellow, Counted(basesSkipped)},
                            {Colour::kLightBlue, " file bases were not included in your file list.\n"}});
  }
  console.SetColour(Colour::kLightGrey);
}

}  // namespace zolt
