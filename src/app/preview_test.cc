/*
 * Checks the bulletin preview from end to end without a terminal or a disk. Most tests build a
 * BulletinPreview by hand, let ShowPreview write it to an in-memory screen, and compare the whole
 * output byte for byte, so a change in the order of colour codes or line ends fails here. The
 * marks for new files are put on the preview by MarkNewFiles before it is shown. GatherPreview is
 * tested apart, against in-memory directories, for what it reads and what it tolerates.
 */
#include "app/preview.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "console/break_signal.h"
#include "core/run_end.h"
#include "core/run_settings.h"
#include "faulty_file_system.h"
#include "history/bytes.h"
#include "history/types.h"
#include "memory_file_system.h"
#include "memory_preview_screen.h"

namespace zolt {
namespace {

using KeyWait = PreviewScreen::KeyWait;
using namespace std::string_view_literals;

// Sequences as the terminal pages spell them.
const std::string kStart = "\x1b[0m\x1b[H\x1b[2J";
const std::string kReset = "\x1b[0m";
const std::string kGrey = "\x1b[0;37m";
// Must stay below kReset: strings at namespace scope in one file are initialised in the order they
// are defined.
const std::string kPrompt = "\x1b[0;97m(Press a key)" + kReset;

// The path and the directory are fixed, so the expected notices can spell them out; `shownInstead`
// matters only to the test of that notice.
BulletinPreview Preview(std::string bytes, std::vector<render::DisplayFile> shownInstead = {}) {
  return BulletinPreview{"BULL/TOPTEN.asc", std::move(bytes), "BULL/", std::move(shownInstead)};
}

TEST(PreviewTest, PlainTextWhereNoTerminalIs) {
  std::string written;
  testing::MemoryPreviewScreen utf8(written, false, true);
  // The codes for colour and clearing vanish, while %PA becomes a line of its own. Byte CD, the
  // double horizontal line of code page 437, comes out as U+2550, which is E2 95 90 in UTF-8.
  EXPECT_EQ(ShowPreview(Preview("%AO%CL|14ab\r\n|03\xCD%PA"), utf8), kExitSuccess);
  EXPECT_EQ(written, "ab\n\xE2\x95\x90\n-- pause --\n");  // no key is waited for

  written.clear();
  testing::MemoryPreviewScreen cp437(written, false, false);
  // With the UTF-8 flag off the byte CD passes through unchanged. The text has no line end of its
  // own, so one is added.
  EXPECT_EQ(ShowPreview(Preview("ab\r\n\xCD"), cp437), kExitSuccess);
  EXPECT_EQ(written, "ab\n\xCD\n");
}

// "a", a line end and a pause; then "b" and a pause on the next row.
TEST(PreviewTest, OnATerminalEachPauseWaitsForAKey) {
  const std::string page1 = kStart + kGrey + "a\r\n" + kReset;
  const std::string erase1 = "\r\x1b[K" + kReset;  // the cursor's row is still empty
  const std::string page2 = "\r" + kGrey + "b" + kReset;
  // Erasing the prompt clears its whole row, and the prompt stood behind the "b" here, so the "b"
  // has to be drawn again in its colour.
  const std::string erase2 = "\r\x1b[K" + kGrey + "b" + kReset;
  const struct {
    std::string name;
    std::vector<KeyWait> waits;
    int status;
    std::string written;
  } cases[] = {
      {"a key at each pause, then the cursor to a row of its own",
       {KeyWait::kKey, KeyWait::kKey},
       kExitSuccess,
       page1 + kPrompt + "<wait>" + erase1 + page2 + kPrompt + "<wait>" + erase2 + "\r\n"},
      {"input that ends: the rest without waiting",
       {},
       kExitSuccess,
       page1 + kPrompt + "<wait>" + erase1 + page2 + "\r\n"},
      {"Ctrl-C at a pause ends the preview",
       {KeyWait::kBreak},
       kExitBreak,
       page1 + kPrompt + "<wait>" + erase1 + kReset + "^C\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string written;
    testing::MemoryPreviewScreen screen(written, true);
    // Each pause takes the next answer. With none queued the first wait finds the input ended, and
    // the second pause then shows neither prompt nor wait.
    screen.AddWaits(c.waits);
    EXPECT_EQ(ShowPreview(Preview("a\r\n%PAb%PA"), screen), c.status);
    EXPECT_EQ(written, c.written);
    // A Ctrl-C answered at a pause ends only the preview through its status; it must not leave a
    // break pending for the program.
    EXPECT_FALSE(BreakRequested());
  }
}

TEST(PreviewTest, ABreakBeforeAPageEndsThePreview) {
  std::string written;
  testing::MemoryPreviewScreen screen(written, true);
  RequestBreak();
  EXPECT_EQ(ShowPreview(Preview("a"), screen), kExitBreak);
  // The break is already pending when the first page is due, so not even the clearing of the
  // screen is written.
  EXPECT_EQ(written, kReset + "^C\r\n");
  EXPECT_TRUE(BreakRequested());  // the program ends with it
}

TEST(PreviewTest, NamesTheFilesShownInstead) {
  // In the notice the flag gives "(releases before 1.25)", the optional number gives the weekday
  // counted from Sunday as 0 (3 is Wednesday), the second name is the file replaced, and the last
  // number gives "one time in 2"; a 1 there adds no words.
  const std::vector<render::DisplayFile> files = {
      {"topten.ANS", render::DisplayKind::kAnsi, false, std::nullopt, "", 2},
      {"TOPTEN.an1", render::DisplayKind::kAnsi, false, std::nullopt, "", 2},
      {"TOPTEN.a31", render::DisplayKind::kAnsi, false, 3, "TOPTEN.an1", 1},
      {"TOPTEN.avt", render::DisplayKind::kAvatar, true, std::nullopt, "", 1},
      {"TOPTEN.a0c", render::DisplayKind::kText, false, 0, "", 1},
      {"TOPTEN.r6p", render::DisplayKind::kRip, true, 6, "TOPTEN.rip", 1},
  };
  const std::string notice =
      "\n"
      "Callers may be shown another file in place of BULL/TOPTEN.asc:\n"
      "  BULL/topten.ANS, to ANSI callers, one time in 2\n"
      "  BULL/TOPTEN.an1, to ANSI callers, one time in 2\n"
      "  BULL/TOPTEN.a31, to ANSI callers on Wednesdays, in place of BULL/TOPTEN.an1\n"
      "  BULL/TOPTEN.avt, to Avatar callers (releases before 1.25)\n"
      "  BULL/TOPTEN.a0c, to every caller on Sundays\n"
      "  BULL/TOPTEN.r6p, to RIP callers on Saturdays, in place of BULL/TOPTEN.rip (releases before 1.25)\n"
      "A file left there from an older bulletin hides the new one from those callers.\n";
  std::string written;
  testing::MemoryPreviewScreen plain(written, false);
  ShowPreview(Preview("x", files), plain);
  EXPECT_EQ(written, "x\n" + notice);

  written.clear();
  testing::MemoryPreviewScreen terminal(written, true);
  ShowPreview(Preview("x", files), terminal);
  // The page ends its row with CR LF, but the notice keeps bare line feeds on a terminal too.
  EXPECT_EQ(written, kStart + kGrey + "x" + kReset + "\r\n" + notice);
}

TEST(PreviewTest, GathersTheBulletinAndWhatLiesBesideIt) {
  testing::MemoryFileSystem files;
  // Each file holds its own name, so the bytes read tell which file was opened. OTHER.ans has
  // another stem, TOPTEN.txt is no display file, and the bulletin itself is not listed as its own
  // replacement.
  for (const std::string name : {"topten.ANS", "TOPTEN.asc", "OTHER.ans", "TOPTEN.a3c", "TOPTEN.txt"}) {
    files.AddFile("BULL/" + name, name);
  }
  RunSettings settings;
  settings.bulletinDir = "BULL/"sv;
  settings.bulletinFileName = "TOPTEN.asc"sv;

  const BulletinPreview preview = GatherPreview(settings, files);
  EXPECT_EQ(preview.path, "BULL/TOPTEN.asc");
  EXPECT_EQ(preview.directory, "BULL/");
  EXPECT_EQ(preview.bytes, "TOPTEN.asc");
  ASSERT_EQ(preview.shownInstead.size(), 2u);  // in byte order, whatever the listing's
  EXPECT_EQ(preview.shownInstead[0].name, "TOPTEN.a3c");
  // Names match whatever their case, yet sort by byte: "T" (54 hex) comes before "t" (74 hex).
  EXPECT_EQ(preview.shownInstead[1].name, "topten.ANS");

  // What cannot be a bulletin is refused as the other files are.
  testing::MemoryFileSystem directory;
  directory.AddDirectory("BULL/TOPTEN.asc");
  try {
    GatherPreview(settings, directory);
    ADD_FAILURE() << "a directory was read as the bulletin";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, 5);
    EXPECT_EQ(error.detail, "reading BULL/TOPTEN.asc: not a regular file");
  }

  testing::FaultyFileSystem unlisted(files);
  // Only the first listing fails. The bulletin is still read, and the preview goes on without the
  // files shown instead.
  unlisted.FailNth(testing::FaultyFileSystem::Call::kList, 1, EACCES);
  const BulletinPreview alone = GatherPreview(settings, unlisted);
  EXPECT_EQ(alone.bytes, "TOPTEN.asc");
  EXPECT_TRUE(alone.shownInstead.empty());
}

// Five lines above the rows (as the bulletin has), three rows, a last line.
constexpr std::string_view kListed = "h0\r\nh1\r\nh2\r\nh3\r\nh4\r\nA\r\nB\r\nC\r\nend";

// `isNew` needs one flag for each of the three rows. `bytes` sets only the fingerprint, so passing
// other text makes a record that belongs to a different bulletin.
ListedBulletin Listed(std::vector<bool> isNew, bool compared = true, std::string_view bytes = kListed) {
  ListedBulletin listed;
  listed.fingerprint = history::Checksum(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  listed.compared = compared;
  listed.rowDigests = {1, 2, 3};
  listed.isNew = std::move(isNew);
  return listed;
}

// The rows of the files new to the list are marked, and a line says how
// many; only where the history describes this very bulletin and knew the
// list before it.
TEST(PreviewTest, MarksTheFilesNewToTheList) {
  const std::string top = "h0\nh1\nh2\nh3\nh4\n";
  // The last three cases expect no marks and no closing line, although two of them flag every row
  // as new: a record without a comparison, or with a foreign fingerprint, is ignored as if there
  // were none.
  const struct {
    std::string name;
    std::optional<ListedBulletin> listed;
    std::string plain;
  } cases[] = {
      {"one new", Listed({false, true, false}),
       top + "A\nB  <- new\nC\nend\n\nNew since the last run: 1 of the 3 files, marked \"<- new\".\n"},
      {"two new", Listed({true, false, true}),
       top + "A  <- new\nB\nC  <- new\nend\n\nNew since the last run: 2 of the 3 files, marked \"<- new\".\n"},
      {"none new", Listed({false, false, false}),
       top + "A\nB\nC\nend\n\nNew since the last run: none of the 3 files.\n"},
      {"the list before unknown", Listed({true, true, true}, false), top + "A\nB\nC\nend\n"},
      {"another bulletin's record", Listed({true, true, true}, true, "other bytes"), top + "A\nB\nC\nend\n"},
      {"no record", std::nullopt, top + "A\nB\nC\nend\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BulletinPreview preview = Preview(std::string(kListed));
    MarkNewFiles(preview, c.listed ? &*c.listed : nullptr);
    std::string written;
    testing::MemoryPreviewScreen plain(written, false);
    ShowPreview(preview, plain);
    EXPECT_EQ(written, c.plain);
  }
  // On a terminal, B's row in reverse: light grey on black becomes black (30) on light grey (47).
  BulletinPreview preview = Preview(std::string(kListed));
  const ListedBulletin listed = Listed({false, true, false});
  MarkNewFiles(preview, &listed);
  std::string written;
  testing::MemoryPreviewScreen terminal(written, true);
  ShowPreview(preview, terminal);
  // The reset comes before B's line end, so the reverse colours stop with the row, and grey is set
  // again only where C begins. The closing line names the colours here, since no "<- new" is
  // written.
  EXPECT_EQ(written, kStart + kGrey + "h0\r\nh1\r\nh2\r\nh3\r\nh4\r\nA\r\n\x1b[0;30;47mB\x1b[0m\r\n" + kGrey +
                         "C\r\nend" + kReset +
                         "\r\n\nNew since the last run: 1 of the 3 files, shown in reverse colours.\n");
}

}  // namespace
}  // namespace zolt
