#include "config/dialog.h"

#include <optional>
#include <string>
#include <vector>

#include "board/host_settings.h"
#include "board/records.h"
#include "config/configuration.h"
#include "console/console.h"
#include "core/record_limits.h"
#include "core/run_settings.h"
#include "files/record_reader.h"
#include "files/replacement_file.h"
#include "text/short_text.h"
#include "text/text.h"

namespace zolt {
namespace {

// What a base question needs of a file-base record.
struct BaseChoice {
  ShortText<kBaseNameSize> shownName;  // the base's name without colour codes
  ShortText<kListNameSize> listName;
  bool included = true;
};

constexpr std::string_view kLineEnd = "\r\n";

// Moves to the start of `row`, writes the ": " prompt over whatever an earlier
// try left there, and waits for the answer's first key.
void Prompt(Console& console, int row) {
  console.MoveCursor(1, row);
  console.SetColour(Colour::kCyan);
  console.Write(": ");
  console.ClearToEndOfLine();
  console.SetColour(Colour::kYellow);
  console.AwaitKey();
}

std::string AskBulletinName(Console& console) {
  console.SetColour(Colour::kCyan);
  console.Write("I need to know the name of the bulletin you want created.");
  console.NewLine();
  console.Write("Please do not include a path or extension, e.g., BULLETMP");
  console.NewLine();
  const int row = console.CursorRow();
  for (;;) {
    Prompt(console, row);
    std::string name = console.ReadLine();
    if (name.empty()) continue;  // Enter alone: asked again without a word
    // The line's Enter left the cursor on the row below the prompt, where
    // the reason for asking again stands until a name is taken.
    const std::optional<std::string_view> fault = BulletinNameFault(name);
    if (!fault) {
      console.ClearToEndOfLine();
      console.NewLine();
      return name;
    }
    console.SetColour(Colour::kLightRed);
    console.Write(*fault);
    console.ClearToEndOfLine();
  }
}

// A count from 1 to 65535; 0 and entries that are not counts are asked again.
std::uint16_t AskCount(Console& console) {
  console.SetColour(Colour::kCyan);
  console.Write("Enter the number of popular files to include.");
  console.NewLine();
  const int row = console.CursorRow();
  for (;;) {
    Prompt(console, row);
    const std::optional<std::uint16_t> count = console.ReadNumber();
    if (count.value_or(0) != 0) return *count;
  }
}

void SaveConfiguration(FileSystem& files, const RunSettings& settings, std::string_view bulletinName,
                       std::uint16_t count) {
  ReplacementFile file(files, settings.configFileName);
  file.Write(bulletinName);
  file.Write(kLineEnd);
  file.Write(std::to_string(count));
  file.Write(kLineEnd);
  file.Commit();
}

std::vector<BaseChoice> ReadBases(FileSystem& files, const RunSettings& settings) {
  const FileBaseRecordLayout& layout = LayoutOf(settings.layout).fileBase;
  RecordReader reader(files, BaseListPath(settings.dataDir), layout.size);
  const std::uint64_t count = reader.WholeRecords();
  std::vector<BaseChoice> bases;
  if (count <= bases.max_size()) bases.reserve(static_cast<std::size_t>(count));  // a 32-bit size_t too
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto record = reader.Next();
    if (!record) break;  // the board shortened the file meanwhile
    const FileBaseRecord base = DecodeFileBaseRecord(*record, layout);
    bases.push_back({ShortText<kBaseNameSize>(StripColourCodes(base.baseName)), base.listName, true});
  }
  reader.Close();
  return bases;
}

// Reads keys without echo until Y or N in either case; every other key, and
// both codes of a key without a character, is ignored.
bool AskYesNo(Console& console) {
  console.AwaitKey();
  for (;;) {
    const std::uint8_t k = console.ReadKey();
    if (k == key::kExtended) {
      console.ReadKey();
      continue;
    }
    if (k == 'Y' || k == 'y') return true;
    if (k == 'N' || k == 'n') return false;
  }
}

void SaveExclusions(FileSystem& files, RunSettings& settings, const std::vector<BaseChoice>& bases) {
  ReplacementFile file(files, settings.exclusionFileName);
  settings.exclusions.entries.clear();
  for (const BaseChoice& base : bases) {
    if (base.included) continue;
    file.Write(base.listName);
    file.Write(kLineEnd);
    AddExclusion(settings, base.listName);
  }
  file.Commit();
}

}  // namespace

void RunConfigurationDialog(RunSettings& settings, Console& console, FileSystem& files) {
  const std::string bulletinName = AskBulletinName(console);
  const std::uint16_t count = AskCount(console);
  console.Write("Saving configuration . . .");
  console.NewLine();
  console.ClearWindow();

  RequireBaseList(settings, console, files);
  std::vector<BaseChoice> bases = ReadBases(files, settings);
  bool anyExcluded = false;
  for (BaseChoice& base : bases) {
    console.SetColour(Colour::kCyan);
    console.Write("Should the list include ");
    console.SetColour(Colour::kLightRed);
    console.Write(base.shownName);
    console.SetColour(Colour::kCyan);
    console.Write("?  (Y/N) : ");
    base.included = AskYesNo(console);
    console.SetColour(Colour::kYellow);
    console.Write(base.included ? "Yes" : "No");
    console.NewLine();
    anyExcluded = anyExcluded || !base.included;
  }
  console.NewLine();

  if (anyExcluded) {
    console.SetColour(Colour::kLightBlue);
    console.Write("Saving excluded areas information . . .");
    console.NewLine();
  }
  // Nothing is saved before the last answer is in, and the exclusions go
  // first: a set-up cut short at any point never leaves a configuration
  // that lists a base answered No.
  SaveExclusions(files, settings, bases);
  SaveConfiguration(files, settings, bulletinName, count);
}

}  // namespace zolt
