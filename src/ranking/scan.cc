#include "ranking/scan.h"

#include <chrono>
#include <cstdint>
#include <string>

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

std::string Fitted(std::string_view text, std::size_t width) {
  std::string fitted(text.substr(0, width));
  fitted.resize(width, ' ');
  return fitted;
}

// How often, at most, a long file list lets the console show what is
// pending and act on a break: well within the 100 ms that a user waits.
constexpr auto kPulseInterval = std::chrono::milliseconds(50);
// Records between looks at the clock.
constexpr std::uint64_t kRecordsPerLook = 16;

// Reads every record of the base's file list, offering the downloaded ones;
// returns the number of records.
std::uint64_t ScanFileList(FileSystem& files, const std::string& path, RankingTable& table, Console& console) {
  RecordReader list(files, path, file_record::kSize);
  std::uint64_t filesInBase = 0;
  auto nextPulse = std::chrono::steady_clock::now() + kPulseInterval;
  while (const auto record = list.Next()) {
    ++filesInBase;
    const FileRecord file = DecodeFileRecord(*record);
    if (file.downloads > 0) Offer(table, file);
    if (filesInBase % kRecordsPerLook == 0) {
      if (const auto now = std::chrono::steady_clock::now(); now >= nextPulse) {
        console.Pulse();
        nextPulse = now + kPulseInterval;
      }
    }
  }
  list.Close();
  return filesInBase;
}

std::string Counted(std::uint32_t bases) { return InsertThousands(NumberText(static_cast<std::int32_t>(bases), 1)); }

}  // namespace

RankingTable ScanFileBases(RunSettings& settings, Console& console, FileSystem& files) {
  RankingTable table = CreateRankingTable(settings.requestedCount);
  console.NewLine();

  // Wide enough for any board: a count of bases never wraps.
  std::uint32_t basesRead = 0;
  std::uint32_t basesSkipped = 0;
  RecordReader bases(files, BaseListPath(settings.dataDir), file_base_record::kSize);
  while (const auto record = bases.Next()) {
    ++basesRead;
    const FileBaseRecord base = DecodeFileBaseRecord(*record);
    // The name is the board's data: written as glyphs, never read for line ends.
    WriteColoured(console, {{Colour::kCyan, "Processing: "}});
    console.SetColour(Colour::kLightGreen);
    console.Write(Fitted(base.listName, kListNameColumns));
    WriteColoured(console, {{Colour::kCyan, "Files: "}});
    console.SetColour(Colour::kLightRed);

    if (!IsIncluded(settings, base.listName)) {
      WriteColoured(console, {{Colour::kWhite, "Not Processed"}});
      ++basesSkipped;
    } else if (const std::string path = FileListPath(settings.dataDir, base); !FileExists(files, path)) {
      WriteColoured(console, {{Colour::kWhite, "None"}});
    } else {
      console.WriteNumber(static_cast<std::int64_t>(ScanFileList(files, path, table, console)));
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
  console.SetColour(Colour::kLightGrey);
  return table;
}

}  // namespace zolt
