/*
 * Turns a finished bulletin or its ranking table into two further files, an ANSI screen and a web
 * page. The ANSI path starts from bulletin bytes, such as those read back from disk, while the
 * page is built from the table itself. Both end in one helper that announces the path, writes the
 * content and commits it.
 */
#include "bulletin/renditions.h"

#include "bulletin/bulletin.h"
#include "bulletin/row.h"
#include "console/coloured_text.h"
#include "console/console.h"
#include "core/dos_errors.h"
#include "core/run_end.h"
#include "core/run_settings.h"
#include "files/replacement_file.h"
#include "files/whole_file.h"
#include "ranking/ranking_table.h"
#include "render/ansi_text.h"
#include "render/renderer.h"
#include "text/text.h"

namespace zolt {
namespace {

// Announced on the line after the bulletin's own announcement, as it is:
// the label, then the path as given.
void WriteAnnounced(std::string_view label, const std::string& path, std::string_view content, Console& console,
                    FileSystem& files) {
  WriteColoured(console, {{Colour::kLightBlue, label}, Name(Colour::kLightCyan, path)});
  console.NewLine();

  ReplacementFile file(files, path);
  file.Write(content);
  // The old file gives way only here, so a write that throws first leaves it in place.
  file.Commit();
  console.SetColour(Colour::kLightGrey);
}

}  // namespace

std::string ReadBulletin(const RunSettings& settings, FileSystem& files) {
  // The parts are joined with no separator, so bulletinDir must be empty or end in its own.
  const std::string path = std::string(settings.bulletinDir) + std::string(settings.bulletinFileName);
  std::string bytes;
  switch (ReadWholeFile(files, path, kMaxBulletinSize, bytes)) {
    case WholeFile::kRead: break;
    case WholeFile::kNotRegular: throw FatalError{dos::kAccessDenied, "reading " + path + ": not a regular file"};
    case WholeFile::kTooLarge:
      throw FatalError{dos::kAccessDenied,
                       "reading " + path + ": over " + std::string(kMaxBulletinSizeInWords) +
                           ", the most a bulletin read back for --preview or --ansi may hold",
                       "File too large"};
  }
  return bytes;
}

render::FileList ListOf(const RunSettings& settings, const RankingTable& table) {
  render::FileList list{settings.bbsName.str(), {}, BulletinHeading(settings, table.count())};
  list.files.reserve(table.count());
  // Ranks start at 1, so the loop includes count() itself; an empty table gives a list with no
  // files.
  for (std::size_t i = 1; i <= table.count(); ++i) {
    // The description is copied because description() views a temporary BulletinRow. It also
    // inherits the row's limit: a 12-byte plain name and a count of 7 use 29 of 255 bytes, leaving
    // 226.
    const RankingTable::RankedFile file = table.Ranked(i);
    // The page reads codes in descriptions only: the description is the row's,
    // with its guards in the description's cyan (3); the name needs none.
    list.files.push_back({Shown(file.fileName(), ""), file.downloads(), std::string(BulletinRow(file).description())});
  }
  return list;
}

render::SauceFields SauceOf(const RunSettings& settings, const RankingTable& table, std::string date) {
  // The bulletin's own heading: a hot list's names its period.
  return {StripColourCodes(BulletinHeading(settings, table.count())), StripColourCodes(settings.bbsName.str()),
          std::move(date)};
}

void WriteAnsiFile(std::string_view bulletin, const render::SauceFields& sauce, const render::Scheme& scheme,
                   const std::string& path, Console& console, FileSystem& files) {
  const std::vector<render::Page> pages = render::RenderPages(bulletin, render::Caller::kAnsi, {}, scheme);
  // The content is built before the call, so a failure in rendering comes before the announcement.
  WriteAnnounced("Writing ANSI file: ", path, render::AnsiFile(pages, sauce), console, files);
}

void WriteWebPage(const render::FileList& list, const std::string& path, Console& console, FileSystem& files) {
  WriteAnnounced("Writing web page: ", path, render::HtmlPage(list), console, files);
}

}  // namespace zolt
