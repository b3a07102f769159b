#include "board/host_settings.h"

#include <span>
#include <string>

#include "board/records.h"
#include "console/coloured_text.h"
#include "core/run_end.h"
#include "core/run_settings.h"
#include "files/file_exists.h"
#include "files/record_reader.h"
#include "text/text.h"

namespace zolt {

void LoadHostSettings(RunSettings& settings, Console& console, FileSystem& files) {
  const std::string path = SystemRecordPath();
  if (!FileExists(files, path)) {
    ReportStop(console, "File Not Found: ", "RENEGADE.DAT",
               {{Colour::kCyan, "Please run from your RENEGADE subdirectory.\n"}});
  }

  // Each release pads the file to its own record and never shortens it, so
  // the size tells which release wrote the board, unless the operator says.
  RecordReader reader(files, path, kBoardLayouts[0].system.size);
  const BoardLayout& layout =
      settings.layoutOption ? LayoutOf(*settings.layoutOption) : LayoutForSystemFile(reader.SizeAtOpen());
  reader.SetRecordSize(layout.system.size);
  // A file too short for one record is the operator's to put right; a read
  // that fails is a fatal error like any other.
  const RecordReader::Result first = reader.Read();
  if (first.outcome != RecordReader::Outcome::kRecord) {
    ReportStop(console, "Unable To Read File: ", "RENEGADE.DAT",
               {{Colour::kCyan, "The file is most like the wrong size.\nIt should be "},
                {Colour::kLightCyan, std::to_string(layout.system.size)},
                {Colour::kCyan, " bytes long.\n"}});
  }
  const SystemRecord system = DecodeSystemRecord(first.record, layout.system);
  reader.Close();

  settings.layout = layout.id;
  settings.dataDir = system.dataPath.view();
  settings.bulletinDir = system.bulletinPath.view();
  settings.bbsName = StripColourCodes(system.boardName);
}

void RequireBaseList(const RunSettings& settings, Console& console, FileSystem& files) {
  if (FileExists(files, BaseListPath(settings.dataDir))) return;
  ReportStop(console, "File Not Found: ", "FBASES.DAT",
             {{Colour::kCyan, "This contains information about your file bases.\n"}});
}

}  // namespace zolt
