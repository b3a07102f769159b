#include "ranking/exclusion_report.h"

#include <algorithm>

#include "console/coloured_text.h"
#include "console/console.h"
#include "text/text.h"

namespace zolt {
namespace {

// A list name as a sysop may have meant it: upper case, without blanks, and
// without a ".DIR" at its end.
std::string LooseForm(std::string_view name) {
  std::string loose = UpperAscii(name);
  std::erase_if(loose, [](char ch) { return static_cast<unsigned char>(ch) <= 0x20; });
  if (loose.ends_with(".DIR")) loose.resize(loose.size() - 4);
  return loose;
}

}  // namespace

ExclusionReport::ExclusionReport(const ExclusionList& exclusions)
    : exclusions_(exclusions), leftOut_(exclusions.entries().size()) {}

bool ExclusionReport::LeftOut(const FileBaseRecord& base) {
  const std::optional<std::size_t> line = exclusions_.Find(base.listName);
  if (line) {
    leftOut_[*line].push_back(StripColourCodes(base.baseName));
  } else if (!exclusions_.entries().empty()) {
    listsByKey_.try_emplace(LooseForm(base.listName), base.listName.str());
  }
  return line.has_value();
}

void ExclusionReport::Write(Console& console, std::string_view fileName) const {
  const std::vector<ShortText<12>>& entries = exclusions_.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::vector<std::string>& bases = leftOut_[*exclusions_.Find(entries[i])];
    if (bases.size() == 1 || (bases.empty() && entries[i].empty())) continue;
    WriteColoured(console, {{Colour::kCyan, "Line "},
                            {Colour::kYellow, std::to_string(i + 1)},
                            {Colour::kCyan, " of "},
                            Name(Colour::kCyan, fileName),
                            {Colour::kCyan, ", \""},
                            Name(Colour::kLightRed, entries[i]),
                            {Colour::kCyan, "\", "}});
    if (bases.empty()) {
      console.Write("matches no base");
      if (const auto near = listsByKey_.find(LooseForm(entries[i])); near != listsByKey_.end()) {
        WriteColoured(console, {{Colour::kCyan, "; did you mean "}, Name(Colour::kLightRed, near->second)});
        WriteColoured(console, {{Colour::kCyan, "?"}});
      } else {
        console.Write(".");
      }
    } else {
      console.Write("leaves out " + std::to_string(bases.size()) + " bases: ");
      for (std::size_t k = 0; k < bases.size(); ++k) {
        if (k > 0) WriteColoured(console, {{Colour::kCyan, ", "}});
        console.SetColour(Colour::kLightRed);
        WriteName(console, bases[k]);
      }
      WriteColoured(console, {{Colour::kCyan, "."}});
    }
    console.NewLine();
  }
  console.SetColour(Colour::kLightGrey);
}

}  // namespace zolt
