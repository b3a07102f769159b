/*
 * Writes runs of coloured text by cutting each at its line ends, and builds on that the report
 * that ends a stage by throwing RunStop.
 */
#include "console/coloured_text.h"

#include "console/console.h"
#include "core/run_end.h"

namespace zolt {

void WriteColoured(Console& console, std::initializer_list<ColouredText> parts) {
  for (const ColouredText& part : parts) {
    console.SetColour(part.colour);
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
  WriteColoured(console, {{Colour::kWhite, headline}, {Colour::kLightRed, fileName}, {Colour::kLightRed, "\n\n"}});
  WriteColoured(console, advice);
  // The throw skips whatever the caller would do next, so the colour has to be put back before it.
  console.SetColour(Colour::kLightGrey);
  throw RunStop{};
}

}  // namespace zolt
