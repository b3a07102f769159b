#include "config/dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board_builder.h"
#include "core/run_end.h"
#include "core/run_settings.h"
#include "files/file_system.h"
#include "memory_console.h"
#include "screen_checks.h"

namespace zolt {
namespace {

using testing::BaseFields;
using namespace std::string_literals;

// The set-up on a board whose data directory is "data/", in a screen whose
// window is the whole screen, so window rows are screen rows.
class Dialog : public ::testing::Test {
 protected:
  Dialog() { settings_.dataDir = std::string_view("data/"); }

  void WriteBases(const std::vector<BaseFields>& bases) {
    testing::WriteBytes(dir_ / "data" / "FBASES.DAT", testing::FileBaseListBytes(bases));
  }
  std::string Saved(std::string_view name) const { return testing::ReadBytes(dir_ / name); }
  std::vector<std::string> Excluded() const {
    std::vector<std::string> names;
    for (const auto& entry : settings_.exclusions.entries) names.push_back(entry.str());
    return names;
  }

  testing::ScratchDir dir_;
  testing::CurrentDir inBoard_{dir_.path()};
  RunSettings settings_;
};

TEST_F(Dialog, RetriedAnswersRewriteTheirPromptRow) {
  // An empty name, then a name; a count of 0, one that is not a number, two
  // empty lines and the start of an answer, where the keys run out.
  MemoryConsole console("\rTOPTEN\r0\rabc\r\r\r7");
  EXPECT_THROW(RunConfigurationDialog(settings_, console, SystemFileSystem()), InputEnded);

  EXPECT_EQ(console.Row(1), "I need to know the name of the bulletin you want created.");
  EXPECT_EQ(console.Row(2), "Please do not include a path or extension, e.g., BULLETMP");
  EXPECT_EQ(console.Row(3), ": TOPTEN");
  EXPECT_EQ(console.Row(4), "");
  EXPECT_EQ(console.Row(5), "Enter the number of popular files to include.");
  EXPECT_EQ(console.Row(6), ":");  // "0" and "abc" were cleared away
  EXPECT_EQ(console.Row(7), "");
  EXPECT_EQ(console.Row(8), "7");  // empty lines go on below without a new prompt
  testing::ExpectColours(console, {
                                      {1, 1, Colour::kCyan},
                                      {1, 3, Colour::kCyan},
                                      {3, 3, Colour::kYellow},
                                      {1, 5, Colour::kCyan},
                                      {1, 6, Colour::kCyan},
                                      {1, 8, Colour::kYellow},
                                  });
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ZOLT.CFG"));
}

// A name that would make a path or a hidden file is asked again with the
// reason on the row below the prompt; the reason goes once a name is taken.
TEST_F(Dialog, NameThatIsAPathIsAskedAgainSayingWhy) {
  const struct {
    std::string typed;
    std::string reason;
  } cases[] = {
      {"../../EVIL", "A name must not be empty once everything from its first \".\" is cut."},
      {".TXT", "A name must not be empty once everything from its first \".\" is cut."},
      {"/abs/X", "A name must not hold /, \\ or :, as a path does."},
      {"C:\\X", "A name must not hold /, \\ or :, as a path does."},
      {"BULL\\TOP", "A name must not hold /, \\ or :, as a path does."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    MemoryConsole console(c.typed + "\r");
    EXPECT_THROW(RunConfigurationDialog(settings_, console, SystemFileSystem()), InputEnded);
    EXPECT_EQ(console.Row(3), ":");
    EXPECT_EQ(console.Row(4), c.reason);
    EXPECT_EQ(console.ColourAt(1, 4), Colour::kLightRed);
  }
  MemoryConsole console("/abs/X\rTOP.TXT\r");
  EXPECT_THROW(RunConfigurationDialog(settings_, console, SystemFileSystem()), InputEnded);
  EXPECT_EQ(console.Row(3), ": TOP.TXT");
  EXPECT_EQ(console.Row(4), "");
  EXPECT_EQ(console.Row(5), "Enter the number of popular files to include.");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ZOLT.CFG"));
}

TEST_F(Dialog, BasesAreReadInTheBoardsLayout) {
  settings_.layout = HostLayout::k1x;
  testing::WriteBytes(
      dir_ / "data" / "FBASES.DAT",
      testing::FileBaseListBytes({{"|10Uploads", "UPLOADS", "", 0}, {"Games", "GAMES", "", 0}}, HostLayout::k1x));
  MemoryConsole console("TOPTEN\r12\rny");
  RunConfigurationDialog(settings_, console, SystemFileSystem());
  EXPECT_EQ(console.Row(1), "Should the list include Uploads?  (Y/N) : No");
  EXPECT_EQ(console.Row(2), "Should the list include Games?  (Y/N) : Yes");
  EXPECT_EQ(Saved("ZOLT.OFF"), "UPLOADS\r\n");
}

TEST_F(Dialog, AnswersAreEchoedAndSaved) {
  WriteBases({{"|10Uploads", "UPLOADS", "", 0}, {"Games", "GAMES", "", 0}, {"^3Misc|", "MISC", "", 0}});
  settings_.configFileName = std::string_view("TOP10.CFG");
  settings_.exclusionFileName = std::string_view("TOP10.OFF");
  // Keys that a Y/N question ignores: Enter, 'x', and a key without a
  // character whose scan code (0x59) is the code of 'Y'.
  MemoryConsole console("TOPTEN\r12\ry\rx\0Yn N"s);
  RunConfigurationDialog(settings_, console, SystemFileSystem());
  EXPECT_EQ(console.KeysLeft(), 0u);

  EXPECT_EQ(Saved("TOP10.CFG"), "TOPTEN\r\n12\r\n");
  EXPECT_EQ(Saved("TOP10.OFF"), "GAMES\r\nMISC\r\n");
  EXPECT_EQ(Excluded(), (std::vector<std::string>{"GAMES", "MISC"}));

  // The window was cleared before the first base question.
  EXPECT_EQ(console.Row(1), "Should the list include Uploads?  (Y/N) : Yes");
  EXPECT_EQ(console.Row(2), "Should the list include Games?  (Y/N) : No");
  EXPECT_EQ(console.Row(3), "Should the list include Misc?  (Y/N) : No");
  EXPECT_EQ(console.Row(4), "");
  EXPECT_EQ(console.Row(5), "Saving excluded areas information . . .");
  EXPECT_EQ(console.Row(6), "");
  testing::ExpectColours(console, {
                                      {24, 1, Colour::kCyan},
                                      {25, 1, Colour::kLightRed},
                                      {31, 1, Colour::kLightRed},
                                      {32, 1, Colour::kCyan},
                                      {43, 1, Colour::kYellow},
                                      {39, 3, Colour::kCyan},
                                      {40, 3, Colour::kYellow},
                                      {1, 5, Colour::kLightBlue},
                                  });
  EXPECT_NE(console.transcript().find("Saving configuration . . .\n"), std::string::npos);
}

TEST_F(Dialog, ExclusionFileHoldsExactlyTheBasesAnsweredNo) {
  struct Case {
    std::string what;
    std::vector<BaseFields> bases;
    std::string answers;
    std::vector<std::string> excluded;
  };
  std::vector<BaseFields> many;
  std::string manyAnswers;
  std::vector<std::string> manyExcluded;
  for (int i = 0; i < 300; ++i) {
    const std::string listName = "B" + std::to_string(i);
    many.push_back({"Base", listName, "", 0});
    manyAnswers += i % 3 == 0 ? "y" : "n";
    if (i % 3 != 0) manyExcluded.push_back(listName);
  }
  const std::vector<Case> cases = {
      {"all included", {{"Games", "GAMES", "", 0}, {"Misc", "MISC", "", 0}}, "yY", {}},
      {"no bases", {}, "", {}},
      {"more bases than 250", many, manyAnswers, manyExcluded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WriteBytes(dir_ / "ZOLT.OFF", "OLD\r\n");  // from an earlier set-up
    settings_.exclusions.entries.assign(1, "OLD");
    WriteBases(c.bases);
    MemoryConsole console("TOP\r5\r" + c.answers);
    RunConfigurationDialog(settings_, console, SystemFileSystem());
    std::string off;
    for (const std::string& name : c.excluded) off += name + "\r\n";
    EXPECT_EQ(Saved("ZOLT.OFF"), off);
    EXPECT_EQ(Excluded(), c.excluded);
    EXPECT_EQ(console.transcript().find("Saving excluded") != std::string::npos, !c.excluded.empty());
  }
}

TEST_F(Dialog, NoBasesLeaveOnlyAnEmptyLine) {
  WriteBases({});
  MemoryConsole console("TOP\r5\r");
  RunConfigurationDialog(settings_, console, SystemFileSystem());
  EXPECT_EQ(console.Row(1), "");
  EXPECT_EQ(console.screen().row(), 2);
  EXPECT_EQ(console.screen().column(), 1);
}

// The set-up ends before the base questions: nothing is saved, so that the
// next run asks again instead of listing every base.
TEST_F(Dialog, MissingBaseListStopsWithNothingSaved) {
  MemoryConsole console("TOP\r5\r");
  try {
    RunConfigurationDialog(settings_, console, SystemFileSystem());
    FAIL() << "a missing base list was accepted";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.status, kExitReportedStop);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ZOLT.CFG"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ZOLT.OFF"));
  EXPECT_EQ(console.Row(1), "File Not Found: FBASES.DAT");
}

}  // namespace
}  // namespace zolt
