#include "board/host_settings.h"

#include <optional>
#include <span>
#include <string>

#include "board/records.h"
#include "files/file_io.h"
#include "console/coloured_text.h"
#include "core/run_end.h"
#include "core/run_settings.h"
#include "files/file_exists.h"
#include "text/text.h"

namespace zolt {

void LoadHostSettings(RunSettings& settings, Console& console) {
  const std::string path = SystemRecordPath();
  if (!FileExists(path)) {
    ReportStop(console, "File Not Found: ", "RENEGADE.DAT",
               {{Colour::kCyan, "Please run from your RENEGADE subdirectory.\n"}});
  }

  RecordReader reader(path, system_record::kSize);
  std::optional<std::span<const std::uint8_t>> record;
  try {
    record = reader.Next();
  } catch (const FatalError&) {
    // A cut-short record or a refused read: either way the board's file is
    // not one this program can use, which the operator can put right.
    record.reset();
  }
  if (!record) {
    ReportStop(console, "Unable To Read File: ", "RENEGADE.DAT",
               {{Colour::kCyan, "The file is most like the wrong size.\nIt should be "},
                {Colour::kLightCyan, std::to_string(system_record::kSize)},
                {Colour::kCyan, " bytes long.\n"}});
  }
  const SystemRecord system = DecodeSystemRecord(*record);
  reader.Close();

  settings.dataDir = system.dataPath.view();
  settings.bulletinDir = system.bulletinPath.view();
  settings.bbsName = StripColourCodes(system.boardName);
}

void RequireBaseList(const RunSettings& settings, Console& console) {
  if (FileExists(BaseListPath(settings.dataDir))) return;
  ReportStop(console, "File Not Found: ", "FBASES.DAT",
             {{Colour::kCyan, "This contains information about your file bases.\n"}});
}

}  // namespace zolt
