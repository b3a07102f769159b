#include "bulletin/bulletin.h"

#include <memory>
#include <string>

#include "bulletin/row.h"
#include "console/coloured_text.h"
#include "core/run_end.h"
#include "core/version.h"
#include "files/replacement_file.h"
#include "text/text.h"

namespace zolt {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kDoubleLine = '\xCD';  // code page 437: a double horizontal line

// The widths count colour-code characters as ordinary ones, and only the
// right-hand padding is trimmed, so a centred line keeps its leading spaces.
std::string CentredLine(std::string_view text, int width) { return TrimRight(CentreText(text, width)); }

std::string Separator() { return "|03" + std::string(79, kDoubleLine); }

}  // namespace

std::string BulletinHeading(const RunSettings& settings, std::size_t count) {
  const std::string top = "|09Top |15" + std::to_string(count);
  if (settings.hotDays == 0) return top + " |09Popular Files";
  // A period in which no file was downloaded has no top to tell.
  const std::string period = settings.hotDays == 1
                                 ? "|09Files of the Last Day"
                                 : "|09Files of the Last |15" + std::to_string(settings.hotDays) + " |09Days";
  return count == 0 ? period : top + " " + period;
}

std::string QuietPeriodRow(const RunSettings& settings) {
  const std::string period = settings.hotDays == 1 ? "day" : std::to_string(settings.hotDays) + " days";
  return "|03No file was downloaded in the last " + period + ".";
}

void WriteBulletin(const RunSettings& settings, const RankingTable& table, Console& console, FileSystem& files) {
  console.NewLine();
  AnnounceBulletin(settings, console);
  console.NewLine();
  WriteBulletinFile(settings, table, console, files);
  console.SetColour(Colour::kLightGrey);
  console.NewLine();
  console.NewLine();
  console.MoveCursor(1, console.CursorRow() - 2);
}

void AnnounceBulletin(const RunSettings& settings, Console& console) {
  WriteColoured(console, {{Colour::kLightBlue, "Writing output file: "},
                          Name(Colour::kLightCyan, UpperAscii(settings.bulletinDir + settings.bulletinFileName))});
}

void WriteBulletinFile(const RunSettings& settings, const RankingTable& table, Console& console, FileSystem& files) {
  const std::unique_ptr<ReplacementFile> bulletin = ComposeBulletin(settings, table, files);
  bulletin->Seal();
  // A break up to here leaves the old bulletin; from here on the new one
  // goes in place, and the run ends as a complete one.
  console.ShutOutBreaks();
  bulletin->Commit();
}

std::unique_ptr<ReplacementFile> ComposeBulletin(const RunSettings& settings, const RankingTable& table,
                                                 FileSystem& files) {
  auto file = std::make_unique<ReplacementFile>(files, settings.bulletinDir + settings.bulletinFileName);
  ReplacementFile& bulletin = *file;
  auto line = [&bulletin](std::string_view text) {
    bulletin.Write(text);
    bulletin.Write(kLineEnd);
  };
  const std::string count = std::to_string(table.count());
  line("%AO%CL" + CentredLine(BulletinHeading(settings, table.count()), 92));
  line(CentredLine("|10Downloaded from " + settings.bbsName.str(), 84));
  line(Separator());
  line("|11FileName     |11Times  |11Description");
  line(Separator());
  // kFirstRowLine lines are above the first row.
  for (std::size_t i = 1; i <= table.count(); ++i) line(BulletinRow(table.Ranked(i)).bytes());
  if (table.count() == 0 && settings.hotDays != 0) line(QuietPeriodRow(settings));
  line(Separator());
  line(CentredLine("|09Popular Files list created with |15ZOLT |09version |15" + std::string(kRelease), 92));
  bulletin.Write("%PA");
  return file;
}

}  // namespace zolt
