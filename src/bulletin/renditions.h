// The bulletin in other forms, written beside it on request: its screen as
// ANSI (for NAME.ans, which the board shows to ANSI callers in its place)
// and the list as a web page. Both are the operator's own files, named by
// paths of this machine, and written as the bulletin is: beside the old
// file, put in its place only when complete.
#pragma once

#include <string>
#include <string_view>

#include "render/ansi_text.h"
#include "render/html_page.h"

namespace zolt {

class Console;
class FileSystem;
class RankingTable;
struct RunSettings;

// The bulletin's bytes as they stand at bulletinDir + bulletinFileName.
// Failing to read it is fatal, and so is a path that names anything but a
// regular file, or a file larger than kMaxBulletinSize (FatalError 5; the
// second reported as "File too large", with the limit).
std::string ReadBulletin(const RunSettings& settings, FileSystem& files);
inline constexpr std::uint64_t kMaxBulletinSize = 64 * 1024 * 1024;
inline constexpr std::string_view kMaxBulletinSizeInWords = "64 MiB";

// The list the table makes, with the board's name, for HtmlPage: names and
// descriptions show what the bulletin shows (its control bytes as spaces,
// and a '%' never starting a display code).
render::FileList ListOf(const RunSettings& settings, const RankingTable& table);

// The SAUCE fields of the table's ANSI file: the bulletin's heading as its
// title ("Top 10 Popular Files"), the board's name without colour codes as
// its group, and `date` (CCYYMMDD).
render::SauceFields SauceOf(const RunSettings& settings, const RankingTable& table, std::string date);

// Writes `bulletin` as an ANSI caller sees it to `path`, as render::AnsiFile
// with `sauce` and the board's `scheme`, announced on the console as the
// bulletin is. Any failure is fatal and leaves the old file.
void WriteAnsiFile(std::string_view bulletin, const render::SauceFields& sauce, const render::Scheme& scheme,
                   const std::string& path, Console& console, FileSystem& files);

// Writes the web page of `list` to `path`, announced on the console. Any
// failure is fatal and leaves the old file.
void WriteWebPage(const render::FileList& list, const std::string& path, Console& console, FileSystem& files);

}  // namespace zolt
