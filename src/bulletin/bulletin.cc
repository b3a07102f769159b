#include "bulletin/bulletin.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "console/coloured_text.h"
#include "core/run_end.h"
#include "files/replacement_file.h"
#include "text/text.h"

namespace zolt {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kDoubleLine = '\xCD';  // code page 437: a double horizontal line
constexpr std::string_view kCredit = "|09Popular Files list created with |15ZOLT |09version |152.0";

// The widths count colour-code characters as ordinary ones, and only the
// right-hand padding is trimmed, so a centred line keeps its leading spaces.
std::string CentredLine(std::string_view text, int width) { return TrimRight(CentreText(text, width)); }

std::string Separator() { return "|03" + std::string(79, kDoubleLine); }

// Room for the longest row: the fixed parts, a ten-digit count, and a name
// and description in which every byte is a '%' followed by its colour code.
constexpr std::size_t kRowCapacity = 32 + 4 * (12 + 255);

// A row: "|14", the file name, " |12[", the count right-aligned in four
// columns (wider as needed: a 32-bit count takes up to ten), "] |03", the
// description. The name and description are an uploader's text, written as
// callers may safely be shown it: control bytes become spaces, and every '%'
// is followed by the field's own colour code, which the board never takes for
// a display code ("%P4" would show a password) and which keeps the '%' in its
// colour. The row is written whole (the inserted codes show nothing), into
// `row`, without allocating: a full table has 65535 of them.
std::string_view Row(const RankingTable::RankedFile& file, char (&row)[kRowCapacity]) {
  char digits[10];
  std::size_t digitCount = 0;
  for (std::uint32_t rest = file.downloads(); digitCount == 0 || rest != 0; rest /= 10) {
    digits[sizeof digits - ++digitCount] = static_cast<char>('0' + rest % 10);
  }
  std::size_t length = 0;
  auto put = [&](std::string_view part) {
    const std::size_t taken = std::min(part.size(), kRowCapacity - length);
    std::memcpy(row + length, part.data(), taken);
    length += taken;
  };
  auto putShown = [&](std::string_view text, std::string_view colourCode) {
    for (const char ch : text) {
      if (ActsOnTerminal(static_cast<unsigned char>(ch))) {
        put(" ");
      } else {
        put(std::string_view(&ch, 1));
        if (ch == '%') put(colourCode);
      }
    }
  };
  put("|14");
  putShown(file.fileName(), "|14");
  put(" |12[");
  put(std::string_view("    ", 4 - std::min<std::size_t>(digitCount, 4)));
  put(std::string_view(digits + sizeof digits - digitCount, digitCount));
  put("] |03");
  putShown(file.description(), "|03");
  return {row, length};
}

}  // namespace

bool ActsOnTerminal(unsigned char ch) {
  switch (ch) {
    case 0x00:
    case 0x05:
    case 0x07:
    case 0x08:
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x0E:
    case 0x0F:
    case 0x16:
    case 0x19:
    case 0x1A:
    case 0x1B:
    case 0x7F: return true;
    default: return false;
  }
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
  WriteColoured(console, {{Colour::kLightBlue, "Writing output file: "}});
  console.SetColour(Colour::kLightCyan);
  console.Write(UpperAscii(settings.bulletinDir + settings.bulletinFileName));  // as glyphs: never a line end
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
  line("%AO%CL" + CentredLine("|09Top |15" + count + " |09Popular Files", 92));
  line(CentredLine("|10Downloaded from " + settings.bbsName.str(), 84));
  line(Separator());
  line("|11FileName     |11Times  |11Description");
  line(Separator());
  char row[kRowCapacity];
  for (std::size_t i = 1; i <= table.count(); ++i) line(Row(table.Ranked(i), row));
  line(Separator());
  line(CentredLine(kCredit, 92));
  bulletin.Write("%PA");
  return file;
}

}  // namespace zolt
