// The bulletin: the ranking table written as a display file that the board
// shows to its callers. It is code page 437 text with the board's in-band
// codes ("|" and two digits for a colour, "%AO", "%CL" and "%PA" for screen
// control), lines ended by CR LF and no line end after the closing "%PA".
#pragma once

#include <memory>
#include <string>

#include "console/console.h"
#include "core/run_settings.h"
#include "files/replacement_file.h"
#include "ranking/ranking_table.h"

namespace zolt {

class FileSystem;

// The line of the bulletin (0-based, CR LF ended) that holds the first
// file's row; the others follow it, one a line.
inline constexpr std::size_t kFirstRowLine = 5;

// The bulletin's first line before it is centred: "|09Top |15" and the
// count, then " |09Popular Files", or for a hot bulletin the period
// (" |09Files of the Last |157 |09Days", " |09Files of the Last Day"). A
// hot bulletin of no file is headed by its period alone.
std::string BulletinHeading(const RunSettings& settings, std::size_t count);
// The one row of a hot bulletin whose period gained no file a download:
// "|03No file was downloaded in the last 7 days." ("... the last day.").
std::string QuietPeriodRow(const RunSettings& settings);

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

// The parts of WriteBulletin, for a run that writes several: the
// announcement ("Writing output file: " and the path, no line end), and the
// file itself, with no console output (breaks are shut out once it goes in
// place, as WriteBulletin does).
void AnnounceBulletin(const RunSettings& settings, Console& console);
void WriteBulletinFile(const RunSettings& settings, const RankingTable& table, Console& console, FileSystem& files);
// The new bulletin written but not yet sealed or in place, for a run that
// writes several and syncs them together. Any failure is fatal; the file is
// removed unless committed.
std::unique_ptr<ReplacementFile> ComposeBulletin(const RunSettings& settings, const RankingTable& table,
                                                 FileSystem& files);

}  // namespace zolt
