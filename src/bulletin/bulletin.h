// The bulletin: the ranking table written as a display file that the board
// shows to its callers. It is code page 437 text with the board's in-band
// codes ("|" and two digits for a colour, "%AO", "%CL" and "%PA" for screen
// control), lines ended by CR LF and no line end after the closing "%PA".
#pragma once

#include "console/console.h"
#include "core/run_settings.h"
#include "ranking/ranking_table.h"

namespace zolt {

class FileSystem;

// Writes the table, entry 1 first, to bulletinDir + bulletinFileName and
// announces that path on the console. The file is written beside the old
// bulletin and put in its place only when complete, so callers never see a
// half-written one; any failure is a FatalError, and a break (BreakStop)
// that comes before the new bulletin is in place ends the run: either leaves
// the old bulletin as it was. Once it is in place, breaks are shut out.
// Each row is a BulletinRow, in which uploaders' text shows as it stands.
// Leaves the cursor at column 1 of the line after the announcement, with at
// least two empty rows below it.
void WriteBulletin(const RunSettings& settings, const RankingTable& table, Console& console, FileSystem& files);

}  // namespace zolt
