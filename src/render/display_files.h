// The display files that the board shows in place of a bulletin NAME.asc,
// so that a preview can warn about one left over from an older bulletin.
//
// The board shows a bulletin by its name: to a RIP caller NAME.rip, to an
// Avatar caller NAME.avt, to an ANSI caller NAME.ans, each where it exists
// (Avatar and RIP on releases before 1.25 only), and else NAME.asc. Once
// NAME.an1 exists beside NAME.ans, it picks one of NAME.ans and NAME.an1 to
// NAME.an9 at random, among those that exist (likewise .av1-.av9 and
// .ri1-.ri9). Then, when the file with the second-to-last letter of its
// extension replaced by the day of the week (0 for Sunday to 6) exists, it
// shows that one instead: NAME.a3s on a Wednesday, NAME.a35 for NAME.an5.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolt::render {

// The callers a display file is meant for.
enum class DisplayKind {
  kText,    // every caller who gets NAME.asc: its day variants NAME.aDc
  kAnsi,    // ANSI callers: NAME.ans, NAME.an1 to .an9, and their day variants
  kAvatar,  // Avatar callers: NAME.avt, NAME.av1 to .av9, and their day variants
  kRip,     // RIP callers: NAME.rip, NAME.ri1 to .ri9, and their day variants
};

// One display file found, and which callers the board shows it to.
struct DisplayFile {
  std::string name;  // as the listing has it
  DisplayKind kind = DisplayKind::kText;
  bool beforeRelease125Only = false;  // only releases before 1.25 show it
  std::optional<int> day;             // 0 (Sunday) to 6: a day variant, shown on that day only
  std::string dayVariantOf;           // for a day variant: the file it stands in for, as the listing has it
  int oneIn = 1;                      // picked at random one time in this many
};

// The names in `listing` (the file names of the bulletin's directory) that
// the board may show instead of `baseName` + ".asc", in the listing's order.
// Names and extensions match in any letter case; the .asc itself is not one.
std::vector<DisplayFile> FilesShownInstead(const std::vector<std::string>& listing, std::string_view baseName);

}  // namespace zolt::render
