/*
 * Asks the file system to take on the board owner's identity and returns silently on 0; otherwise
 * it reports a stop worded from what that call left in the BoardOwner.
 */
#include "app/board_owner.h"

#include <string>

#include "console/coloured_text.h"
#include "console/console.h"
#include "files/file_system.h"

namespace zolt {

void KeepRunToBoardOwner(Console& console, FileSystem& system) {
  BoardOwner owner;
  if (system.KeepToBoardOwner(owner) == 0) return;
  // The report must not continue a half-written line.
  if (console.CursorColumn() != 1) console.NewLine();
  const std::string who = owner.who.empty() ? "the board's main directory" : owner.who;
  ReportStop(console, "Cannot Run As The Board's Owner: ", who,
             {{Colour::kCyan, "zolt runs as root, and takes on the identity of the board's main directory's\n"},
              {Colour::kCyan, "owner before it reads the board. That failed:\n"},
              {Colour::kCyan, owner.failure + ".\n"},
              {Colour::kCyan, "Run zolt as the board's owner instead.\n"}});
}

}  // namespace zolt
