#include "config/dialog.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/host_settings.h"
#include "board/records.h"
#include "config/configuration.h"
#include "console/coloured_text.h"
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

// A count from 1 to 65535; 0 and entries that are not counts are asked
// again, the question's row then naming the range (a script's next answer
// would otherwise be taken for the count without a word).
std::uint16_t AskCount(Console& console) {
  console.SetColour(Colour::kCyan);
  console.Write("Enter the number of popular files to include.");
  console.NewLine();
  const int row = console.CursorRow();
  for (;;) {
    Prompt(console, row);
    const std::optional<std::uint16_t> count = console.ReadNumber();
    if (count.value_or(0) != 0) return *count;
    console.MoveCursor(1, row - 1);
    console.SetColour(Colour::kCyan);
    console.Write("Enter the number of popular files to include: a whole number from 1 to 65535.");
    console.ClearToEndOfLine();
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
  std::vector<BaseChoice> bases;
  const std::uint64_t count = reader.WholeRecords();
  if (count <= bases.max_size()) bases.reserve(static_cast<std::size_t>(count));  // a 32-bit size_t too
  // To its end, as the scan reads it: a part-record there stops the set-up
  // as it would stop the scan (error 100), before anything is saved.
  while (const auto record = reader.Next()) {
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

// The bases that share each list name, by their place in `bases`.
std::unordered_map<std::string, std::vector<std::size_t>> BasesByListName(const std::vector<BaseChoice>& bases) {
  std::unordered_map<std::string, std::vector<std::size_t>> byName;
  for (std::size_t i = 0; i < bases.size(); ++i) byName[bases[i].listName.str()].push_back(i);
  return byName;
}

// The exclusion file holds list names, so the answer for base `i` reaches
// every base with the same list name: says so when it reaches others. A No
// names the bases it also leaves out (those not answered No already); a Yes
// after a No for the same list name says that the base stays out.
void TellSharedListName(Console& console, const std::vector<BaseChoice>& bases, std::size_t i,
                        const std::vector<std::size_t>& sharing) {
  std::vector<std::size_t> named;
  for (const std::size_t j : sharing) {
    if (j == i) continue;
    if (bases[i].included ? j < i && !bases[j].included : j > i || bases[j].included) named.push_back(j);
  }
  if (named.empty()) return;
  const auto writeNames = [&](const std::vector<std::size_t>& which) {
    for (std::size_t k = 0; k < which.size(); ++k) {
      if (k > 0) WriteColoured(console, {{Colour::kCyan, ", "}});
      WriteColoured(console, {Name(Colour::kLightRed, bases[which[k]].shownName)});
    }
  };
  const std::string listName = bases[i].listName.str();
  if (bases[i].included) {
    WriteColoured(console, {Name(Colour::kLightRed, bases[i].shownName), {Colour::kCyan, " stays left out: "}});
    writeNames(named);
    WriteColoured(console, {{Colour::kCyan, named.size() == 1 ? ", answered No, has" : ", answered No, have"},
                            {Colour::kCyan, " the same list name, "},
                            Name(Colour::kCyan, listName),
                            {Colour::kCyan, ".\n"}});
  } else {
    WriteColoured(console, {{Colour::kCyan, "This also leaves out "}});
    writeNames(named);
    WriteColoured(console, {{Colour::kCyan, named.size() == 1 ? ": it has" : ": they have"},
                            {Colour::kCyan, " the same list name, "},
                            Name(Colour::kCyan, listName),
                            {Colour::kCyan, ".\n"}});
  }
}

void SaveExclusions(FileSystem& files, RunSettings& settings, const std::vector<BaseChoice>& bases) {
  ReplacementFile file(files, settings.exclusionFileName);
  settings.exclusions.Clear();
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
  if (!console.QuestionsSeen()) {
    // Asked into a log while the terminal waits without a word: refused at
    // once instead, saying how to start the set-up so that it is seen.
    const std::string config(settings.configFileName);
    const std::string command =
        config == "ZOLT.CFG" ? "zolt -C" : "zolt " + config.substr(0, config.size() - 4) + " -C";
    const std::string advice =
        "The set-up's answers would come from the terminal, but its questions would go\n"
        "to the output, which is not the terminal. Run it with the output on the\n"
        "terminal (" +
        command + "), or with the answers on standard input.\n";
    ReportStop(console, "Set-up Not Shown: ", config, {{Colour::kCyan, advice}});
  }
  const std::string bulletinName = AskBulletinName(console);
  const std::uint16_t count = AskCount(console);
  console.Write("Saving configuration . . .");
  console.NewLine();
  console.ClearWindow();

  RequireBaseList(settings, console, files);
  std::vector<BaseChoice> bases = ReadBases(files, settings);
  const auto byListName = BasesByListName(bases);
  bool anyExcluded = false;
  for (std::size_t i = 0; i < bases.size(); ++i) {
    BaseChoice& base = bases[i];
    console.SetColour(Colour::kCyan);
    console.Write("Should the list include ");
    console.SetColour(Colour::kLightRed);
    WriteName(console, base.shownName);
    console.SetColour(Colour::kCyan);
    console.Write("?  (Y/N) : ");
    base.included = AskYesNo(console);
    console.SetColour(Colour::kYellow);
    console.Write(base.included ? "Yes" : "No");
    console.NewLine();
    TellSharedListName(console, bases, i, byListName.at(base.listName.str()));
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
