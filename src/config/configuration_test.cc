/*
 * Checks how command-line words become file names, how the configuration and exclusion files are
 * read into RunSettings, and how the whole configuration stage behaves. Files live in memory and a
 * scripted console records what is shown, so a refusal is checked by the rows it leaves on screen
 * together with the status in the RunStop it throws. The later tests run the stage as a whole and
 * pin its order: configuration first, then the count of zero, the file-base list and last the
 * exclusions. Tests that expect no output compare the console's transcript with an empty string.
 */
#include "config/configuration.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board_builder.h"
#include "core/run_end.h"
#include "core/run_settings.h"
#include "files/file_system.h"
#include "memory_console.h"
#include "memory_file_system.h"
#include "screen_checks.h"

namespace zolt {
namespace {

// Copies the exclusion list into plain strings in its own order, so that one comparison checks the
// content, the order and the number of entries.
std::vector<std::string> Names(const RunSettings& settings) {
  std::vector<std::string> names;
  for (const auto& entry : settings.exclusions.entries()) names.push_back(entry.str());
  return names;
}

// Both file names come from one word, cut at its first dot and put in capitals: "top10.cfg" gives
// TOP10, then TOP10.CFG and TOP10.OFF. The last name among the first two arguments wins. The
// switch counts only as a whole word, so "-cx" is taken as a name.
TEST(ApplyArguments, NamesAndTheSetUpSwitch) {
  struct Case {
    std::vector<std::string> arguments;
    std::string configFileName, exclusionFileName;
    bool force;
  };
  // Long enough that a fixed-size name buffer shorter than this would show up as a cut name.
  const std::string longName(85, 'n');
  const std::vector<Case> cases = {
      {{}, "ZOLT.CFG", "ZOLT.OFF", false},
      {{"top10.cfg", "-c"}, "TOP10.CFG", "TOP10.OFF", true},
      {{"/C", "weekly"}, "WEEKLY.CFG", "WEEKLY.OFF", true},
      {{"-C"}, "ZOLT.CFG", "ZOLT.OFF", true},
      {{"bbs.1.top"}, "BBS.CFG", "BBS.OFF", false},  // cut at the first dot
      {{"first", "second"}, "SECOND.CFG", "SECOND.OFF", false},
      {{"one", "two", "-c"}, "TWO.CFG", "TWO.OFF", false},  // a third argument is not looked at
      {{"-cx"}, "-CX.CFG", "-CX.OFF", false},
      {{longName}, std::string(85, 'N') + ".CFG", std::string(85, 'N') + ".OFF", false},  // never cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configFileName);
    // New settings for each case, so that a switch or name set by one case cannot show up in the
    // next.
    RunSettings settings;
    ApplyArguments(settings, ReadCommandLine(c.arguments).classic);
    EXPECT_EQ(settings.configFileName, c.configFileName);
    EXPECT_EQ(settings.exclusionFileName, c.exclusionFileName);
    EXPECT_EQ(settings.forceConfiguration, c.force);
  }
}

// The board's main directory, in memory.
class ConfigFiles : public ::testing::Test {
 protected:
  // Tests call this again with the same name to give a file new content, so they depend on AddFile
  // replacing the earlier bytes.
  void Write(std::string_view name, std::string_view bytes) { files_.AddFile(name, bytes); }

  // GoogleTest builds a new fixture for each test, so files, settings and screen never carry over
  // between tests, only between the steps of one test.
  testing::MemoryFileSystem files_;
  RunSettings settings_;
  MemoryConsole console_;
};

TEST_F(ConfigFiles, DialogIsNeededWithoutAFileOrWhenAskedFor) {
  EXPECT_TRUE(NeedsDialog(settings_, files_));
  Write("ZOLT.CFG", "TOP\r\n10\r\n");
  EXPECT_FALSE(NeedsDialog(settings_, files_));
  // The file is still there, so only the switch can make the answer true: it outranks a saved
  // configuration.
  settings_.forceConfiguration = true;
  EXPECT_TRUE(NeedsDialog(settings_, files_));
}

// The name loses everything from its first dot and gains ".asc", so "A.B.C" gives "A.asc". The
// count ends at a blank or at the end of its line, so "25 and more" gives 25, and 65535 is the
// largest value its 16 bits hold. The last line may lack a line end.
TEST_F(ConfigFiles, ConfigurationGivesBulletinNameAndCount) {
  struct Case {
    std::string content;
    std::string bulletinFileName;
    std::uint16_t count;
  };
  const std::vector<Case> cases = {
      {"TOPTEN\r\n10\r\n", "TOPTEN.asc", 10},
      {"NEWFILES.TXT\r\n5\r\n", "NEWFILES.asc", 5},
      {"A.B.C\r\n1", "A.asc", 1},
      {"TOP\n\n \t\r\n  25 and more\r\n", "TOP.asc", 25},  // blanks and empty lines before the number
      {"TOP\r\n\t\t7\t\r\n", "TOP.asc", 7},                // tabs around the number
      {"TOP\r7\r\n", "TOP.asc", 7},                        // a lone CR ends a line
      {"TOP\r\n+12\r\n", "TOP.asc", 12},
      {"TOP\r\n065535\r\n", "TOP.asc", 65535},
      {"\xEF\xBB\xBFTOPTEN \r\n10\r\n", "TOPTEN.asc", 10},                       // as an editor may save it
      {std::string(200, 'A') + "\r\n3\r\n", std::string(200, 'A') + ".asc", 3},  // a long name stays whole
      {std::string(100, 'A') + ".TXT\r\n3\r\n", std::string(100, 'A') + ".asc", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    Write("ZOLT.CFG", c.content);
    // The settings are shared by all cases, so each load has to replace the name and count that
    // the previous one left.
    LoadConfiguration(settings_, console_, files_);
    EXPECT_EQ(settings_.bulletinFileName, c.bulletinFileName);
    EXPECT_EQ(settings_.requestedCount, c.count);
  }
  // Checked once after the loop: the console is shared too, so an empty transcript shows that no
  // case wrote anything.
  EXPECT_EQ(console_.transcript(), "");
}

// -1 and 65536 lie just outside the 16-bit range. "12abc" is refused although "25 and more" is
// taken above, because the digits must be followed by a blank or the end of the line.
TEST_F(ConfigFiles, CountThatIsNotANumberIsReported) {
  settings_.configFileName = std::string_view("TOP10.CFG");
  const std::vector<std::string> contents = {
      "TOPTEN\r\n-1\r\n", "TOPTEN\r\n65536\r\n", "TOPTEN\r\n$10\r\n", "TOPTEN\r\n12abc\r\n", "TOPTEN\r\n1.5\r\n",
      "TOPTEN\r\nten\r\n",
      // No count at all: a count line that is missing, empty or blank, or cut off by Ctrl-Z.
      "TOPTEN\r\n", "TOPTEN", "TOPTEN\r\n\r\n", "TOPTEN\r\n \t\r\n\r\n", "TOPTEN\x1a\r\n9\r\n"};
  for (const std::string& content : contents) {
    SCOPED_TRACE(content);
    // Each report is expected from row 1, so every case needs a screen without the previous
    // report.
    MemoryConsole console;
    Write("TOP10.CFG", content);
    try {
      LoadConfiguration(settings_, console, files_);
      // FAIL returns from the test at once, so an accepted count never reaches the row checks
      // below.
      FAIL() << "the count was accepted as " << settings_.requestedCount;
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.status, kExitReportedStop);
    }
    EXPECT_EQ(console.Row(1), "Invalid Number In File: TOP10.CFG");
    EXPECT_EQ(console.Row(2), "");
    EXPECT_EQ(console.Row(3), "Please run the set-up again with -C to enter a new count.");
    // Each entry is column, row, colour. "Invalid Number In File: " fills 24 columns with its last
    // space, so column 25 holds the first letter of the file name.
    testing::ExpectColours(console, {
                                        {24, 1, Colour::kWhite},
                                        {25, 1, Colour::kLightRed},
                                        {1, 3, Colour::kCyan},
                                    });
    EXPECT_EQ(console.screen().colour(), Colour::kLightGrey);
  }
}

// The hot line is line 3, "HOT", "=" or ":" and a number, with blanks
// anywhere between and around; any other line after the first that begins
// with HOT stops the run naming that line, and so does a second hot line.
TEST_F(ConfigFiles, TheHotLineIsReadTheWayItLooks) {
  const std::string invalid = "Invalid Line In File: TOP10.CFG";
  const std::string range = "Invalid Number In File: TOP10.CFG";
  const std::string malformed = "a hot line is HOT=DAYS or HOT:DAYS, with DAYS from 1 to 90.";
  const struct {
    std::string lines;    // after "TOPTEN\r\n10\r\n"; for a line-2 case, after "TOPTEN\r\n"
    std::uint16_t days;   // when taken
    std::string stopped;  // row 1 when refused
    std::string reason;   // row 3 when refused
  } cases[] = {
      {"HOT=7\r\n", 7, "", ""},
      {"hot:7\r\n", 7, "", ""},
      {"  Hot \t=  90 \r\n", 90, "", ""},
      {"HOT:\t1\r\n", 1, "", ""},
      {"HOT=007", 7, "", ""},
      {"\r\nnot hot\r\n", 0, "", ""},           // no hot line: the totals
      {"HOT=7\r\nweekly list\r\n", 7, "", ""},  // later lines say nothing
      {"HOT=0\r\n", 0, range, "A HOT= line takes a number of days from 1 to 90."},
      {"HOT=91\r\n", 0, range, "A HOT= line takes a number of days from 1 to 90."},
      {"HOT=99999999999\r\n", 0, range, "A HOT= line takes a number of days from 1 to 90."},
      {"HOT\r\n", 0, invalid, "Line 3: " + malformed},
      {"HOT 7\r\n", 0, invalid, "Line 3: " + malformed},
      {"HOT==7\r\n", 0, invalid, "Line 3: " + malformed},
      {"HOT=7d\r\n", 0, invalid, "Line 3: " + malformed},
      {"HOT=+7\r\n", 0, invalid, "Line 3: " + malformed},
      {"HOT=-7\r\n", 0, invalid, "Line 3: " + malformed},
      {"HOTTEST=7\r\n", 0, invalid, "Line 3: " + malformed},
      {"HOT=7\r\nHOT=3\r\n", 0, invalid, "Line 4: a second hot line; line 3 is the first."},
      {"HOT=7\r\n\r\n hot: 7\r\n", 0, invalid, "Line 5: a second hot line; line 3 is the first."},
      {"HOT=7\r\nhot days\r\n", 0, invalid, "Line 4: " + malformed},
      {"\r\nHOT=7\r\n", 0, invalid, "Line 4: the hot line goes on line 3, right after the count."},
  };
  settings_.configFileName = std::string_view("TOP10.CFG");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    MemoryConsole console;
    Write("TOP10.CFG", "TOPTEN\r\n10\r\n" + c.lines);
    // Back to 0 before each load, so that days taken in an earlier case cannot pass for this
    // one's.
    settings_.hotDays = 0;
    try {
      LoadConfiguration(settings_, console, files_);
      // An empty `stopped` marks a line that must be taken, so this fails when a line that should
      // be refused gets through.
      EXPECT_EQ(c.stopped, "") << "the line was taken";
      EXPECT_EQ(settings_.hotDays, c.days);
      EXPECT_EQ(console.transcript(), "");
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.status, kExitReportedStop);
      EXPECT_EQ(console.Row(1), c.stopped);
      EXPECT_EQ(console.Row(3), c.reason);
    }
  }
  // A bulletin named HOT... is no hot line, nor is the count's line, whose
  // fault is the count's.
  Write("TOP10.CFG", "HOTFILES\r\n10\r\n");
  LoadConfiguration(settings_, console_, files_);
  EXPECT_EQ(settings_.hotDays, 0);
  MemoryConsole console;
  Write("TOP10.CFG", "TOPTEN\r\nHOT=7\r\n");
  EXPECT_THROW(LoadConfiguration(settings_, console, files_), RunStop);
  EXPECT_EQ(console.Row(1), "Invalid Number In File: TOP10.CFG");
  EXPECT_EQ(console.Row(3), "Please run the set-up again with -C to enter a new count.");
}

TEST_F(ConfigFiles, ExclusionFileReplacesTheListLineByLine) {
  AddExclusion(settings_, "EARLIER");
  LoadExclusions(settings_, files_);  // no file: the list stays
  EXPECT_EQ(Names(settings_), std::vector<std::string>{"EARLIER"});

  // Names are cut to 12 bytes, so GAMESGAMESGAMES becomes GAMESGAMESGA, and their case is kept. In
  // "Mixed\r\r\n" the first CR ends the name and the following CR LF ends an empty line, which
  // stays as an empty entry. Ctrl-Z ends the file, so LAST is kept and HIDDEN is not read.
  Write("ZOLT.OFF", "UPLOADS\r\nGAMESGAMESGAMES\r\nlower\nMixed\r\r\nLAST\x1aHIDDEN\r\n");
  LoadExclusions(settings_, files_);
  EXPECT_EQ(Names(settings_), (std::vector<std::string>{"UPLOADS", "GAMESGAMESGA", "lower", "Mixed", "", "LAST"}));

  // An empty file is not the same as a missing one: it clears the list, where a missing file
  // leaves it alone.
  Write("ZOLT.OFF", "");
  LoadExclusions(settings_, files_);
  EXPECT_TRUE(settings_.exclusions.entries().empty());

  // Hand-edited: a trailing space does not keep the name from excluding its base.
  Write("ZOLT.OFF", "\xEF\xBB\xBFPRIVATE \r\n");
  LoadExclusions(settings_, files_);
  // The file starts with a UTF-8 byte order mark, which must not become part of the first name
  // either.
  EXPECT_FALSE(IsIncluded(settings_, "PRIVATE"));
}

TEST(Exclusions, MatchWholeNamesOnTheirFirst12BytesWithCase) {
  RunSettings settings;
  EXPECT_TRUE(IsIncluded(settings, "GAMES"));
  EXPECT_TRUE(IsIncluded(settings, ""));
  AddExclusion(settings, "GAMES");
  // Stored as its first 12 bytes, ABCDEFGHIJKL, so that 12-letter name is excluded below while the
  // 11-letter one is not. Sharing a beginning is not enough: GAME and GAMES2 both stay included
  // beside GAMES.
  AddExclusion(settings, "ABCDEFGHIJKLMNO");
  struct Case {
    std::string listName;
    bool included;
  };
  for (const Case& c : {Case{"GAMES", false}, Case{"games", true}, Case{"GAME", true}, Case{"GAMES2", true},
                        Case{"ABCDEFGHIJKL", false}, Case{"ABCDEFGHIJK", true}, Case{"UPLOADS", true}}) {
    SCOPED_TRACE(c.listName);
    EXPECT_EQ(IsIncluded(settings, c.listName), c.included);
  }
}

// A name that would put the bulletin outside its directory, or make a
// hidden ".asc", is reported with the file and the line.
TEST_F(ConfigFiles, BulletinNameThatIsAPathIsReported) {
  settings_.configFileName = std::string_view("TOP10.CFG");
  const std::string empty = "A name must not be empty.";
  const std::string cut = "A name must not be empty once everything from its first \".\" is cut.";
  const std::string path = "A name must not hold /, \\ or :, as a path does.";
  // The cut at the first dot comes before the path check: "../../EVIL" is left empty and gets the
  // `cut` reason despite its slashes, while "BULL\\TOP.TXT" still holds its backslash after the
  // cut. The wholly empty file lacks a count too, yet the name is what gets reported.
  const struct {
    std::string content;
    std::string name;    // as row 3 quotes it
    std::string reason;  // row 4
  } cases[] = {
      {"../../EVIL\r\n10\r\n", "../../EVIL", cut},
      {".asc\r\n10\r\n", ".asc", cut},
      {"/abs/X\r\n10\r\n", "/abs/X", path},
      {"C:\\X\r\n10\r\n", "C:\\X", path},
      {"BULL\\TOP.TXT\r\n10\r\n", "BULL\\TOP.TXT", path},
      {"\r\n10\r\n", "", empty},
      {"", "", empty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    MemoryConsole console;
    Write("TOP10.CFG", c.content);
    try {
      LoadConfiguration(settings_, console, files_);
      FAIL() << "the name was accepted as " << settings_.bulletinFileName;
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.status, kExitReportedStop);
    }
    EXPECT_EQ(console.Row(1), "Invalid Bulletin Name In File: TOP10.CFG");
    EXPECT_EQ(console.Row(2), "");
    // The name is quoted as the file has it, before the cut, so that the user can find it there.
    EXPECT_EQ(console.Row(3), "Line 1 names the bulletin \"" + c.name + "\".");
    EXPECT_EQ(console.Row(4), c.reason);
    EXPECT_EQ(console.Row(5), "Please run the set-up again with -C to enter a new name.");
  }
}

// The stage as the run calls it, on a board whose data directory is "data/".
class ConfigurationStage : public ConfigFiles {
 protected:
  // The base list is then found at data/FBASES.DAT, while the configuration and exclusion files
  // stay in the main directory.
  ConfigurationStage() { settings_.dataDir = std::string_view("data/"); }

  // Runs the stage; the exit status when it ended the run.
  std::optional<int> Stopped(std::vector<std::string> arguments = {}) {
    // Turning the stop into a value lets a test go on to look at the settings and screen as the
    // stop left them; nullopt means that the stage returned and the run would continue.
    try {
      RunConfigurationStage(settings_, console_, files_, ReadCommandLine(arguments).classic);
    } catch (const RunStop& stop) {
      return stop.status;
    }
    return std::nullopt;
  }
};

TEST_F(ConfigurationStage, LoadsSavedConfigurationWithoutAsking) {
  Write("WEEKLY.CFG", "WEEK.TXT\r\n10\r\n");
  Write("WEEKLY.OFF", "GAMES\r\n");
  // A decoy under the default name: finding only GAMES in the list shows that the argument chose
  // the exclusion file as well as the configuration.
  Write("ZOLT.OFF", "UPLOADS\r\n");
  Write("data/FBASES.DAT", testing::FileBaseListBytes({{"Games", "GAMES", "", 0}}));
  ASSERT_EQ(Stopped({"weekly"}), std::nullopt);  // no keys: asking anything would end the input
  EXPECT_EQ(settings_.bulletinFileName, "WEEK.asc");
  EXPECT_EQ(settings_.requestedCount, 10);
  EXPECT_EQ(Names(settings_), std::vector<std::string>{"GAMES"});
  EXPECT_EQ(console_.transcript(), "");
}

TEST_F(ConfigurationStage, CountOfZeroEndsTheRunQuietlyBeforeTheBaseListCheck) {
  // No FBASES.DAT is written, so a base-list check made before the count is looked at would report
  // the missing file and end with another status.
  Write("ZOLT.CFG", "TOPTEN\r\n0\r\n");
  ASSERT_EQ(Stopped(), kExitSuccess);
  EXPECT_EQ(console_.transcript(), "");
}

TEST_F(ConfigurationStage, MissingBaseListEndsTheRunAfterLoading) {
  Write("ZOLT.CFG", "TOPTEN\r\n10\r\n");
  Write("ZOLT.OFF", "GAMES\r\n");
  ASSERT_EQ(Stopped(), kExitReportedStop);
  EXPECT_EQ(console_.Row(1), "File Not Found: FBASES.DAT");
  // ZOLT.OFF names GAMES, yet the list is empty: the base list is checked before the exclusions
  // are loaded.
  EXPECT_TRUE(settings_.exclusions.entries().empty());
}

TEST_F(ConfigurationStage, SetUpRunsWhenAskedForAndItsAnswersAreLoaded) {
  Write("TOP10.CFG", "OLD\r\n3\r\n");
  Write("data/FBASES.DAT", testing::FileBaseListBytes({{"Games", "GAMES", "", 0}, {"Misc", "MISC", "", 0}}));
  // Answers in the order asked: the name, the count, then N for Games and Y for Misc.
  console_.AddKeys("NEWFILES.TXT\r25\rnY");
  ASSERT_EQ(Stopped({"top10.cfg", "-c"}), std::nullopt);
  EXPECT_EQ(console_.KeysLeft(), 0u);
  // The name is saved as typed, with its extension; the change to NEWFILES.asc happens when the
  // stage loads the file back.
  EXPECT_EQ(files_.Bytes("TOP10.CFG"), "NEWFILES.TXT\r\n25\r\n");
  EXPECT_EQ(files_.Bytes("TOP10.OFF"), "GAMES\r\n");
  EXPECT_EQ(settings_.bulletinFileName, "NEWFILES.asc");
  EXPECT_EQ(settings_.requestedCount, 25);
  EXPECT_EQ(Names(settings_), std::vector<std::string>{"GAMES"});
}

}  // namespace
}  // namespace zolt
