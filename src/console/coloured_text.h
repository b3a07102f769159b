// Coloured text on the console, and the pattern of a stage's own fault report.
#pragma once

#include <initializer_list>
#include <string_view>

#include "console/screen_model.h"

namespace zolt {

class Console;

// Text in one colour; "\n" in `text` writes a line end.
struct ColouredText {
  Colour colour;
  std::string_view text;
};

// Writes coloured texts in order; "\n" inside a text writes a line end.
void WriteColoured(Console& console, std::initializer_list<ColouredText> parts);

// Writes a stage's own fault report: `headline` in white, `fileName` in light
// red, a line end, an empty line, then the advice; sets light grey and ends
// the run with status 1 (RunStop). The advice supplies its own line ends.
[[noreturn]] void ReportStop(Console& console, std::string_view headline, std::string_view fileName,
                             std::initializer_list<ColouredText> advice);

}  // namespace zolt
