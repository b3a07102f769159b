/*
 * Gathers, base by base, what each exclusion line left out, then prints the lines that hit several
 * bases or none. LeftOut() fills the three containers and Write() only reads them, so every base
 * must be noted before the report is written; otherwise a line whose base is still to come is
 * shown as matching none. Bases that no exclusion line takes are filed under a loosened name, and
 * a line that failed is looked up by the same loosening to find a suggestion.
 */
#include "ranking/exclusion_report.h"

#include <algorithm>

#include "console/coloured_text.h"
#include "console/console.h"
#include "text/cp437.h"
#include "text/text.h"

namespace zolt {
namespace {

// A list name as a sysop may have meant it: upper case, without blanks, and
// without a ".DIR" at its end.
std::string LooseForm(std::string_view name) {
  std::string loose = UpperAscii(name);
  // The cast matters where char is signed: bytes from 0x80 up would compare as negative and be
  // erased as blanks. Blanks go before the suffix test, so "files.dir " becomes "FILES.DIR" and
  // then "FILES".
  std::erase_if(loose, [](char ch) { return static_cast<unsigned char>(ch) <= 0x20; });
  if (loose.ends_with(".DIR")) loose.resize(loose.size() - 4);
  return loose;
}

}  // namespace

ExclusionReport::ExclusionReport(const ExclusionList& exclusions, const LeftOutFiles& leftOut)
    : exclusions_(exclusions), leftOut_(leftOut), basesLeftOut_(exclusions.entries().size()) {}

bool ExclusionReport::LeftOut(const FileBaseRecord& base) {
  const bool listPatterns = !leftOut_.listPatterns().empty();
  if (listPatterns && leftOut_.NamesList(base.listName)) listsNamed_.insert(UpperCp437(base.listName));
  const std::optional<std::size_t> line = exclusions_.Find(base.listName);
  if (line) {
    basesLeftOut_[*line].push_back(StripColourCodes(base.baseName));
  } else if (!exclusions_.entries().empty() || listPatterns) {
    // Of several names with one loose form the first is kept, so the suggestion follows the
    // board's order. With no exclusions and no list patterns nothing would look a name up, so none
    // is stored.
    listsByKey_.try_emplace(LooseForm(base.listName), base.listName.str());
  }
  return line.has_value();
}

void ExclusionReport::WriteMatchesNoBase(Console& console, std::string_view name) const {
  console.Write("matches no base");
  if (const auto near = listsByKey_.find(LooseForm(name)); near != listsByKey_.end()) {
    WriteColoured(console, {{Colour::kCyan, "; did you mean "}, Name(Colour::kLightRed, near->second)});
    WriteColoured(console, {{Colour::kCyan, "?"}});
  } else {
    console.Write(".");
  }
}

void ExclusionReport::WriteListLines(Console& console, std::string_view leftOutFileName) const {
  for (const FilePattern& pattern : leftOut_.listPatterns()) {
    // The pattern's list name is looked up as it stands, so it has to be in the upper-cased form
    // that LeftOut() inserted.
    if (listsNamed_.contains(pattern.listName)) continue;
    WriteColoured(console, {{Colour::kCyan, "Line "},
                            {Colour::kYellow, std::to_string(pattern.line)},
                            {Colour::kCyan, " of "},
                            Name(Colour::kCyan, leftOutFileName),
                            {Colour::kCyan, ", \""},
                            Name(Colour::kLightRed, pattern.listName + ":" + pattern.pattern),
                            {Colour::kCyan, "\", the list name "}});
    WriteMatchesNoBase(console, pattern.listName);
    console.NewLine();
  }
}

void ExclusionReport::Write(Console& console, std::string_view fileName, std::string_view leftOutFileName) const {
  const std::vector<ShortText<12>>& entries = exclusions_.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Find() gives equal entries one index, the same one LeftOut() filed under, so a repeated line
    // reports the same bases instead of none. It can be dereferenced because the entry comes from
    // the list itself.
    const std::vector<std::string>& bases = basesLeftOut_[*exclusions_.Find(entries[i])];
    // One base is the expected result and stays silent. A blank line is skipped only while it left
    // out nothing.
    if (bases.size() == 1 || (bases.empty() && entries[i].empty())) continue;
    WriteColoured(console, {{Colour::kCyan, "Line "},
                            {Colour::kYellow, std::to_string(i + 1)},
                            {Colour::kCyan, " of "},
                            Name(Colour::kCyan, fileName),
                            {Colour::kCyan, ", \""},
                            Name(Colour::kLightRed, entries[i]),
                            {Colour::kCyan, "\", "}});
    if (bases.empty()) {
      WriteMatchesNoBase(console, entries[i]);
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
  WriteListLines(console, leftOutFileName);
  console.SetColour(Colour::kLightGrey);
}

}  // namespace zolt
