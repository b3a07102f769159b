#include "ranking/scan.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "board/records.h"
#include "console/coloured_text.h"
#include "core/run_end.h"
#include "core/run_settings.h"
#include "files/file_exists.h"
#include "files/record_reader.h"
#include "ranking/exclusion_report.h"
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

// How often, at most, a long file list lets the console show what is
// pending and act on a break: well within the 100 ms that a user waits.
constexpr auto kPulseInterval = std::chrono::milliseconds(50);

// Reads every record of the base's open file list, offering the downloaded
// ones and telling the read-ahead how far it has come; returns the number of
// records.
std::uint64_t ScanFileList(RecordReader& list, const FileRecordLayout& layout, RankingTable& table,
                           ListReadAhead& readAhead, Console& console) {
  std::uint64_t filesInBase = 0;
  auto nextPulse = std::chrono::steady_clock::now() + kPulseInterval;
  // A block at a time: a few hundred records, and no system call, allocation
  // or console work between them. Work due every so often in a long list
  // belongs between blocks.
  for (auto records = list.NextRecords(); !records.empty(); records = list.NextRecords()) {
    const std::size_t inBlock = layout.downloads.width == CountField::Width::kUnsigned16
                                    ? OfferRecords<CountField::Width::kUnsigned16>(records, layout, table)
                                    : OfferRecords<CountField::Width::kSigned32>(records, layout, table);
    filesInBase += inBlock;
    readAhead.Read(records.size());
    if (const auto now = std::chrono::steady_clock::now(); now >= nextPulse) {
      console.Pulse();
      nextPulse = now + kPulseInterval;
    }
  }
  list.Close();
  return filesInBase;
}

std::string Counted(std::uint32_t bases) { return InsertThousands(NumberText(static_cast<std::int32_t>(bases), 1)); }

// The file lists read so far, by the file each one is, with the name of the
// base that read it: two bases may reach one list (the same path twice, a
// link, another spelling of the path), and its files are ranked once.
class ListsRead {
 public:
  // The name of the base that read the file already, or else nothing, and
  // the file is taken as `baseName`'s from now on. A file of unknown
  // identity is never taken.
  const std::string* Claim(const FileIdentity& identity, std::string_view baseName) {
    if (!identity.known()) return nullptr;
    const auto [at, added] = readBy_.try_emplace(identity, baseName);
    return added ? nullptr : &at->second;
  }

 private:
  struct Hash {
    std::size_t operator()(const FileIdentity& id) const {
      return std::hash<std::uint64_t>()(id.low ^ (id.high * 0x9E3779B97F4A7C15u) ^ (id.volume << 32 | id.volume >> 32));
    }
  };
  std::unordered_map<FileIdentity, std::string, Hash> readBy_;
};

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

RankingTable ScanFileBases(RunSettings& settings, Console& console, FileSystem& files) {
  RankingTable table = CreateRankingTable(settings.requestedCount);
  const BoardLayout& layout = LayoutOf(settings.layout);
  // One buffer for every file list of the run.
  RecordBlock buffer(layout.file.size);
  console.NewLine();

  // Wide enough for any board: a count of bases never wraps.
  std::uint32_t basesRead = 0;
  std::uint32_t basesSkipped = 0;
  ExclusionReport exclusions(settings.exclusions);
  ListsRead listsRead;
  RecordReader bases(files, BaseListPath(settings.dataDir), layout.fileBase.size);
  ListReadAhead readAhead(files, settings, layout, BaseListPath(settings.dataDir));
  while (const auto record = bases.Next()) {
    ++basesRead;
    const FileBaseRecord base = DecodeFileBaseRecord(*record, layout.fileBase);
    // The name is the board's data: written as glyphs, never read for line ends.
    WriteColoured(console, {{Colour::kCyan, "Processing: "}});
    console.SetColour(Colour::kLightGreen);
    console.Write(CutOrPadded(base.listName, kListNameColumns));
    WriteColoured(console, {{Colour::kCyan, "Files: "}});
    console.SetColour(Colour::kLightRed);

    if (exclusions.LeftOut(base)) {
      WriteColoured(console, {{Colour::kWhite, "Not Processed"}});
      ++basesSkipped;
    } else if (const std::string path = FileListPath(settings.dataDir, base); !FileExists(files, path)) {
      WriteColoured(console, {{Colour::kWhite, "None"}});
    } else {
      std::optional<RecordReader> list;
      if (const auto opened = readAhead.Take(basesRead - 1, path)) {
        list.emplace(files, path, *opened, layout.file.size, buffer.bytes());
      } else {
        list.emplace(files, path, layout.file.size, buffer.bytes());
      }
      if (const std::string* sharer = listsRead.Claim(list->identity(), Called(base))) {
        list->Close();
        WriteColoured(console, {{Colour::kWhite, "Same list as " + sharer->substr(0, kSharerColumns)}});
      } else {
        console.WriteNumber(static_cast<std::int64_t>(ScanFileList(*list, layout.file, table, readAhead, console)));
      }
    }
    console.NewLine();
  }
  bases.Close();
  settings.requestedCount = table.count();

  console.NewLine();
  WriteColoured(console, {{Colour::kLightBlue, "Total of "},
                          {Colour::kYellow, Counted(basesRead - basesSkipped)},
                          {Colour::kLightBlue, " file bases.\n"}});
  if (basesSkipped > 0) {
    WriteColoured(console, {{Colour::kYellow, Counted(basesSkipped)},
                            {Colour::kLightBlue, " file bases were not included in your file list.\n"}});
  }
  exclusions.Write(console, settings.exclusionFileName);
  return table;
}

}  // namespace zolt
