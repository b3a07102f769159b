#include "console/coloured_text.h"

#include "console/console.h"
#include "core/run_end.h"

namespace zolt {

// The console keeps each byte in a cell of its own and every backend draws a
// cell as its glyph, so a name written whole is never read for line ends.
void WriteName(Console& console, std::string_view name) { console.Write(name); }

void WriteColoured(Console& console, std::initializer_list<ColouredText> parts) {
  for (const ColouredText& part : parts) {
    console.SetColour(part.colour);
    if (part.name) {
      WriteName(console, part.text);
      continue;
    }
    std::string_view rest = part.text;
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
      if (end > 0) console.Write(rest.substr(0, end));
      console.NewLine();
    }
    if (!rest.empty()) console.Write(rest);
  }
}

void ReportStop(Console& console, std::string_view headline, std::string_view fileName,
                std::initializer_list<ColouredText> advice) {
  WriteColoured(console, {{Colour::kWhite, headline}, Name(Colour::kLightRed, fileName), {Colour::kLightRed, "\n\n"}});
  WriteColoured(console, advice);
  console.SetColour(Colour::kLightGrey);
  throw RunStop{};
}

}  // namespace zolt
