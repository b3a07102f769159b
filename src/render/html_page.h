// The popular-files list as a web page: a self-contained HTML5 document in
// UTF-8 with the bulletin's colours, no scripts and nothing loaded from
// elsewhere. Its title is the board's name without codes; its table has one
// row per file (file name, times downloaded, description). Pipe colour codes
// and scheme colours ("^" and a digit, the list's scheme's foreground and
// background; the page does not blink) become coloured spans; the display
// codes "%CL", "%PA" and "%AO" show nothing; the file name is shown exactly
// as stored. All text is escaped, so no byte of the list can become markup.
//
// With a history of at least two snapshots, each row also shows a small
// inline SVG picture of the file's downloads at each snapshot (Sparkline),
// in a "History" column between the times and the description.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "render/scheme.h"

namespace zolt::render {

// One file of the list. The texts are code page 437; the description may
// hold the board's codes, which colour it as they would on the board.
struct ListedFile {
  std::string fileName;
  std::uint32_t downloads = 0;
  std::string description;
  // The downloads at each of FileList::historyDays, oldest first, none on
  // a day the history holds no count of the file; empty, or none at all,
  // for no picture.
  std::vector<std::optional<std::uint32_t>> history = {};
};

// The list, most downloaded file first, and the board it comes from (whose
// name may hold the board's codes too).
struct FileList {
  std::string boardName;
  std::vector<ListedFile> files;
  std::string heading;  // with the board's codes; empty: "Top N Popular Files"
  // The days of the history's snapshots (days since 1970-01-01), oldest
  // first; with fewer than two the page has no pictures.
  std::vector<std::int32_t> historyDays = {};
  Scheme scheme = kStartupScheme;  // the board's, for its "^" codes
};

// The page for the list: the title, the bulletin's heading and the table.
std::string HtmlPage(const FileList& list);

// The picture of `counts` (downloads at each of `days`, as above; the same
// number of each, at least two days, increasing, at least one count): an
// <svg> element 96 by 16 pixels whose viewBox is "0 0 W H", W the days
// from the first to the last and H the greatest count, with a polyline
// through the points "x,y" of each run of days that have a count: x the
// days since the first, y H less the count, so the line rises with the
// downloads and the exact values stand in its points. A day without a
// count is a gap between two polylines, and a count alone between gaps a
// polyline of one point given twice, which the page's round line caps
// show as a dot. A count that never changed (all 0 too) is a flat line
// across the middle: the viewBox is then "0 -1 W 2" and every y 0. The
// lines are drawn in light green by the page's style sheet, which HtmlPage
// gives such a page. It holds a <title> naming each count and its day
// ("Downloads: 3 on 2026-01-01, 5 on 2026-01-04"), and the same in its
// attributes data-downloads ("3 5") and data-days ("2026-01-01
// 2026-01-04"): the days without a count are in none of them. No script,
// no link, nothing from outside the page.
std::string Sparkline(std::span<const std::optional<std::uint32_t>> counts, std::span<const std::int32_t> days);

// A day since 1970-01-01 as YYYY-MM-DD.
std::string IsoDate(std::int32_t day);

}  // namespace zolt::render
