/*
 * Builds the preview in two steps and then shows it. GatherPreview copies the bulletin, the scheme
 * and the names of competing files into a BulletinPreview; MarkNewFiles may add row marks to it;
 * ShowPreview needs only that object and a screen, so it touches no board file. Plain output is
 * written in one go, while a terminal gets page after page with pauses that a break can end. Both
 * finish with the count of new files and then the notice of files shown instead.
 */
#include "app/preview.h"

#include <algorithm>

#include "board/scheme.h"
#include "bulletin/bulletin.h"
#include "bulletin/renditions.h"
#include "console/break_signal.h"
#include "core/run_end.h"
#include "core/run_settings.h"
#include "files/file_system.h"
#include "history/bytes.h"
#include "history/types.h"
#include "render/plain_text.h"
#include "render/renderer.h"
#include "render/terminal_pages.h"
#include "text/cp437.h"

namespace zolt {
namespace {

constexpr std::string_view kPrompt = "(Press a key)";
constexpr std::string_view kReset = "\x1b[0m";
// The days of the week by DOS's numbers.
constexpr std::string_view kWeekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};

std::string_view CallersOf(render::DisplayKind kind) {
  switch (kind) {
    case render::DisplayKind::kText: return "every caller";
    case render::DisplayKind::kAnsi: return "ANSI callers";
    case render::DisplayKind::kAvatar: return "Avatar callers";
    case render::DisplayKind::kRip: return "RIP callers";
  }
  // Reached only by a value outside the enumeration, since each case returns.
  return "callers";
}

// The lines that name the files shown instead, after an empty line; nothing
// when there are none.
std::string Notice(const BulletinPreview& preview, render::TextEncoding encoding) {
  if (preview.shownInstead.empty()) return "";
  // Names are held as code page 437 bytes, so they are converted for the screen just as the pages
  // are.
  auto text = [encoding](std::string_view bytes) {
    return encoding == render::TextEncoding::kUtf8 ? Cp437ToUtf8(bytes) : Cp437ToPrintableBytes(bytes);
  };
  std::string notice = "\nCallers may be shown another file in place of " + text(preview.path) + ":\n";
  for (const render::DisplayFile& file : preview.shownInstead) {
    notice += "  " + text(preview.directory + file.name) + ", to " + std::string(CallersOf(file.kind));
    if (file.oneIn > 1) notice += ", one time in " + std::to_string(file.oneIn);
    // The day indexes kWeekdays and must lie in 0 to 6. With oneIn 3 and day 3 the line reads ",
    // one time in 3 on Wednesdays"; a oneIn of 1 or less adds nothing.
    if (file.day) {
      notice += " on " + std::string(kWeekdays[*file.day]) + "s";
      if (!file.dayVariantOf.empty()) notice += ", in place of " + text(preview.directory + file.dayVariantOf);
    }
    if (file.beforeRelease125Only) notice += " (releases before 1.25)";
    notice += "\n";
  }
  notice += "A file left there from an older bulletin hides the new one from those callers.\n";
  return notice;
}

// The line that says how many rows are marked, after an empty line; nothing
// when the preview has no marks.
std::string NewFilesLine(const BulletinPreview& preview, bool terminal) {
  if (!preview.newFiles) return "";
  const BulletinPreview::NewFiles& marks = *preview.newFiles;
  const std::string of = " of the " + std::to_string(marks.rows) + (marks.rows == 1 ? " file" : " files");
  // With 40 rows, no marks give "none of the 40 files" and 12 marks give "12 of the 40 files";
  // only the second explains how a mark looks.
  if (marks.count == 0) return "\nNew since the last run: none" + of + ".\n";
  const std::string how =
      terminal ? "shown in reverse colours" : "marked \"" + std::string(render::kRowMark.substr(2)) + "\"";
  return "\nNew since the last run: " + std::to_string(marks.count) + of + ", " + how + ".\n";
}

// Ends the preview on a break: the colours reset and "^C" shown on a line of
// its own; returns the exit status of a break, with which the program ends.
int EndOnBreak(PreviewScreen& screen) {
  // The reset comes first, or "^C" and the shell's prompt after it would keep the colours of the
  // page that was cut short.
  screen.Write(kReset);
  screen.Write("^C\r\n");
  return kExitBreak;
}

}  // namespace

BulletinPreview GatherPreview(const RunSettings& settings, FileSystem& files) {
  BulletinPreview preview;
  preview.directory = std::string(settings.bulletinDir);
  preview.path = preview.directory + std::string(settings.bulletinFileName);
  preview.bytes = ReadBulletin(settings, files);
  preview.scheme = ReadBoardScheme(settings.dataDir, files);
  std::vector<std::string> names;
  // An empty bulletin directory means the current one, which has to be listed as ".".
  if (files.List(preview.directory.empty() ? "." : preview.directory, names) == 0) {
    // Directory order varies between systems; sorting keeps the result independent of it.
    std::sort(names.begin(), names.end());
    std::string_view base = settings.bulletinFileName;
    // The board's names for variants share the part before the extension, so "ZOLT.ASC" is cut to
    // "ZOLT". The minimum guards names under four characters, where removing more than there is
    // would be undefined.
    base.remove_suffix(std::min<std::size_t>(base.size(), 4));  // ".asc"
    preview.shownInstead = render::FilesShownInstead(names, base);
  }
  return preview;
}

void MarkNewFiles(BulletinPreview& preview, const ListedBulletin* listed) {
  // Marks from an earlier call go first, so each early return below leaves the preview unmarked.
  preview.newFiles.reset();
  if (listed == nullptr || !listed->compared) return;
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(preview.bytes.data()), preview.bytes.size());
  // isNew goes by row position. If the bulletin's bytes have changed since it was recorded, those
  // positions could mark the wrong lines.
  if (history::Checksum(bytes) != listed->fingerprint) return;
  BulletinPreview::NewFiles marks;
  marks.rows = listed->isNew.size();
  // lines is indexed by bulletin line and isNew by row, hence the offset: the third row, i = 2, is
  // line kFirstRowLine + 2. The lines above the first row stay false.
  marks.lines.assign(kFirstRowLine + marks.rows, false);
  for (std::size_t i = 0; i < marks.rows; ++i) {
    if (listed->isNew[i]) {
      marks.lines[kFirstRowLine + i] = true;
      ++marks.count;
    }
  }
  preview.newFiles = std::move(marks);
}

int ShowPreview(const BulletinPreview& preview, PreviewScreen& screen) {
  const render::TextEncoding encoding = screen.Utf8() ? render::TextEncoding::kUtf8 : render::TextEncoding::kCp437;
  // marked may refer to this empty vector, so it has to live as long as the rendering below.
  const std::vector<bool> none;
  const std::vector<bool>& marked = preview.newFiles ? preview.newFiles->lines : none;
  if (!screen.IsTerminal()) {
    screen.Write(render::PlainText(render::RenderPages(preview.bytes, render::Caller::kPlain, marked, preview.scheme),
                                   encoding));
    screen.Write(NewFilesLine(preview, false));
    screen.Write(Notice(preview, encoding));
    return kExitSuccess;
  }
  const std::vector<render::Page> pages =
      render::RenderPages(preview.bytes, render::Caller::kAnsi, marked, preview.scheme);
  // Turns false once a wait ends without a key; later pages are then drawn with no prompt and no
  // wait.
  bool keysCome = true;
  const std::vector<render::TerminalPage> drawn = render::TerminalPages(pages, encoding, kPrompt);
  for (const render::TerminalPage& page : drawn) {
    // Checked before each page, so Ctrl-C also works where no pause is waiting for a key.
    if (BreakRequested()) return EndOnBreak(screen);
    screen.Write(page.draw);
    if (page.showPrompt.empty() || !keysCome) continue;
    screen.Write(page.showPrompt);
    const PreviewScreen::KeyWait wait = screen.WaitForKey();
    // The prompt is erased before the result is looked at, so it is gone on a break as well.
    screen.Write(page.erasePrompt);
    if (wait == PreviewScreen::KeyWait::kBreak) return EndOnBreak(screen);
    keysCome = wait == PreviewScreen::KeyWait::kKey;
  }
  // The shell's prompt, or the notice, starts on a row of its own.
  if (!pages.empty() && pages.back().cursor.column != 0) screen.Write("\r\n");
  screen.Write(NewFilesLine(preview, true));
  screen.Write(Notice(preview, encoding));
  return kExitSuccess;
}

}  // namespace zolt
