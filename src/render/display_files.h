// The display files that the board shows in place of a bulletin NAME.asc,
// so that a preview can warn about one left over from an older bulletin.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolt::render {

// The callers a display file is meant for.
enum class DisplayKind {
  kText,    // every caller: NAME.aDc, a day-of-week variant of NAME.asc
  kAnsi,    // ANSI callers: NAME.ans, or its variant NAME.aDs
  kAvatar,  // Avatar callers: NAME.avt or NAME.aDt (releases before 1.25 only)
  kRip,     // RIP callers: NAME.rip or NAME.rDp (releases before 1.25 only)
};

// One display file found, and which callers the board shows it to.
struct DisplayFile {
  std::string name;  // as the listing has it
  DisplayKind kind = DisplayKind::kText;
  bool beforeRelease125Only = false;  // only releases before 1.25 show it
  std::optional<int> day;             // the digit D of a day-of-week variant; any digit is taken
};

// The names in `listing` (the file names of the bulletin's directory) that
// the board may show instead of `baseName` + ".asc", in the listing's order.
// Names and extensions match in any letter case; the .asc itself is not one.
std::vector<DisplayFile> FilesShownInstead(const std::vector<std::string>& listing, std::string_view baseName);

}  // namespace zolt::render
