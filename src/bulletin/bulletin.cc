#include "bulletin/bulletin.h"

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

// A byte that a caller's terminal or the board acts on rather than shows:
// NUL, ENQ, BEL, BS, TAB, LF, VT, FF, CR, SO, SI, the Avatar codes ^V and
// ^Y, Ctrl-Z, ESC and DEL. Every other code page 437 byte is a glyph.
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

// An uploader's text (a file name, a description) as callers may safely be
// shown it: control bytes become spaces, and every '%' is followed by the
// field's own colour code, which the board never takes for a display code
// ("%P4" would show a password) and which keeps the '%' in its colour.
std::string Shown(std::string_view text, std::string_view colourCode) {
  std::string shown;
  shown.reserve(text.size());
  for (const char ch : text) {
    if (ActsOnTerminal(static_cast<unsigned char>(ch))) {
      shown.push_back(' ');
    } else {
      shown.push_back(ch);
      if (ch == '%') shown.append(colourCode);
    }
  }
  return shown;
}

// The file name as stored, but made safe; the count right-aligned in four
// columns, widening for five digits. Written whole: the colour codes after
// a '%' do not count towards the row's 92 characters.
std::string Row(const RankEntry& entry) {
  return "|14" + Shown(entry.fileName, "|14") + " |12[" + NumberText(entry.downloads, 4) + "] |03" +
         Shown(entry.description, "|03");
}

}  // namespace

void WriteBulletin(const RunSettings& settings, const RankingTable& table, Console& console, FileSystem& files) {
  const std::string path = settings.bulletinDir + settings.bulletinFileName;
  console.NewLine();
  WriteColoured(console, {{Colour::kLightBlue, "Writing output file: "}});
  console.SetColour(Colour::kLightCyan);
  console.Write(UpperAscii(path));  // as glyphs: a path byte is never a line end
  console.NewLine();

  ReplacementFile bulletin(files, path);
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
  for (std::size_t i = 1; i <= table.count(); ++i) line(Row(table.entry(i)));
  line(Separator());
  line(CentredLine(kCredit, 92));
  bulletin.Write("%PA");
  bulletin.Seal();
  // A break up to here leaves the old bulletin; from here on the new one
  // goes in place, and the run ends as a complete one.
  console.ShutOutBreaks();
  bulletin.Commit();

  console.SetColour(Colour::kLightGrey);
  console.NewLine();
  console.NewLine();
  console.MoveCursor(1, console.CursorRow() - 2);
}

}  // namespace zolt
