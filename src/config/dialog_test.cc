#include "config/dialog.h"

#include <gtest/gtest.h>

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

using testing::BaseFields;
using namespace std::string_literals;

// The set-up on a board whose data directory is "data/", in a screen whose
// window is the whole screen, so window rows are screen rows.
class Dialog : public ::testing::Test {
 protected:
  Dialog() { settings_.dataDir = std::string_view("data/"); }

  void WriteBases(const std::vector<BaseFields>& bases) {
    files_.AddFile("data/FBASES.DAT", testing::FileBaseListBytes(bases));
  }
  // The bytes of the file the set-up saved as `name`.
  std::string Saved(std::string_view name) const {
    if (!files_.HasFile(name)) ADD_FAILURE() << name << " was not saved";
    return files_.Bytes(name);
  }
  std::vector<std::string> Excluded() const {
    std::vector<std::string> names;
    for (const auto& entry : settings_.exclusions.entries()) names.push_back(entry.str());
    return names;
  }

  testing::MemoryFileSystem files_;
  RunSettings settings_;
};

TEST_F(Dialog, RetriedAnswersRewriteTheirPromptRow) {
  // An empty name, then a name; a count of 0, one that is not a number, two
  // empty lines and the start of an answer, where the keys run out.
  MemoryConsole console("\rTOPTEN\r0\rabc\r\r\r7");
  EXPECT_THROW(RunConfigurationDialog(settings_, console, files_), InputEnded);

  EXPECT_EQ(console.Row(1), "I need to know the name of the bulletin you want created.");
  EXPECT_EQ(console.Row(2), "Please do not include a path or extension, e.g., BULLETMP");
  EXPECT_EQ(console.Row(3), ": TOPTEN");
  EXPECT_EQ(console.Row(4), "");
  EXPECT_EQ(console.Row(5), "Enter the number of popular files to include: a whole number from 1 to 65535.");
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
  EXPECT_FALSE(files_.HasFile("ZOLT.CFG"));
}

// A count out of range is asked again with the range on the question's row;
// until then the question is as it was.
TEST_F(Dialog, ACountOutOfRangeIsAskedAgainWithTheRange) {
  const std::string asked = "Enter the number of popular files to include.";
  const std::string again = "Enter the number of popular files to include: a whole number from 1 to 65535.";
  const struct {
    std::string answers;
    std::string question;
  } cases[] = {
      {"0\r", again},  {"100000\r", again},               // more than 16 bits hold
      {"-3\r", again}, {"ten\r", again},    {"", asked},  // nothing answered yet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    MemoryConsole console("TOPTEN\r" + c.answers);
    EXPECT_THROW(RunConfigurationDialog(settings_, console, SystemFileSystem()), InputEnded);
    EXPECT_EQ(console.Row(5), c.question);
    EXPECT_EQ(console.Row(6), ":");
    testing::ExpectColours(console, {{1, 5, Colour::kCyan}});
  }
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
    EXPECT_THROW(RunConfigurationDialog(settings_, console, files_), InputEnded);
    EXPECT_EQ(console.Row(3), ":");
    EXPECT_EQ(console.Row(4), c.reason);
    EXPECT_EQ(console.ColourAt(1, 4), Colour::kLightRed);
  }
  MemoryConsole console("/abs/X\rTOP.TXT\r");
  EXPECT_THROW(RunConfigurationDialog(settings_, console, files_), InputEnded);
  EXPECT_EQ(console.Row(3), ": TOP.TXT");
  EXPECT_EQ(console.Row(4), "");
  EXPECT_EQ(console.Row(5), "Enter the number of popular files to include.");
  EXPECT_FALSE(files_.HasFile("ZOLT.CFG"));
}

// The exclusion file holds list names: an answer that reaches other bases
// with the same list name says which, before the next question.
TEST_F(Dialog, AnswerForASharedListNameNamesTheOtherBases) {
  WriteBases({{"Third", "OTHER", "ALT/", 4}, {"|10Fourth", "OTHER", "", 0}, {"Games", "GAMES", "", 0}});
  const std::string also = "This also leaves out ";
  const struct {
    std::string answers;
    std::vector<std::string> rows;
    std::string saved;
  } cases[] = {
      {"NYN",
       {"Should the list include Third?  (Y/N) : No", also + "Fourth: it has the same list name, OTHER.",
        "Should the list include Fourth?  (Y/N) : Yes",
        "Fourth stays left out: Third, answered No, has the same list name, OTHER.",
        "Should the list include Games?  (Y/N) : No", ""},
       "OTHER\r\nGAMES\r\n"},
      {"YNY",
       {"Should the list include Third?  (Y/N) : Yes", "Should the list include Fourth?  (Y/N) : No",
        also + "Third: it has the same list name, OTHER.", "Should the list include Games?  (Y/N) : Yes", ""},
       "OTHER\r\n"},
      {"NNY",
       {"Should the list include Third?  (Y/N) : No", also + "Fourth: it has the same list name, OTHER.",
        "Should the list include Fourth?  (Y/N) : No", "Should the list include Games?  (Y/N) : Yes", ""},
       "OTHER\r\nOTHER\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    MemoryConsole console("TOPTEN\r5\r" + c.answers);
    RunConfigurationDialog(settings_, console, files_);
    for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(console.Row(static_cast<int>(i + 1)), c.rows[i]);
    EXPECT_EQ(Saved("ZOLT.OFF"), c.saved);
  }
}

TEST_F(Dialog, BasesAreReadInTheBoardsLayout) {
  settings_.layout = HostLayout::k1x;
  files_.AddFile(
      "data/FBASES.DAT",
      testing::FileBaseListBytes({{"|10Uploads", "UPLOADS", "", 0}, {"Games", "GAMES", "", 0}}, HostLayout::k1x));
  MemoryConsole console("TOPTEN\r12\rny");
  RunConfigurationDialog(settings_, console, files_);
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
  RunConfigurationDialog(settings_, console, files_);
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
    files_.AddFile("ZOLT.OFF", "OLD\r\n");  // from an earlier set-up
    settings_.exclusions.Clear();
    settings_.exclusions.Add("OLD");
    WriteBases(c.bases);
    MemoryConsole console("TOP\r5\r" + c.answers);
    RunConfigurationDialog(settings_, console, files_);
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
  RunConfigurationDialog(settings_, console, files_);
  EXPECT_EQ(console.Row(1), "");
  EXPECT_EQ(console.screen().row(), 2);
  EXPECT_EQ(console.screen().column(), 1);
}

// The set-up ends before the base questions: nothing is saved, so that the
// next run asks again instead of listing every base.
TEST_F(Dialog, MissingBaseListStopsWithNothingSaved) {
  MemoryConsole console("TOP\r5\r");
  try {
    RunConfigurationDialog(settings_, console, files_);
    FAIL() << "a missing base list was accepted";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.status, kExitReportedStop);
  }
  EXPECT_FALSE(files_.HasFile("ZOLT.CFG"));
  EXPECT_FALSE(files_.HasFile("ZOLT.OFF"));
  EXPECT_EQ(console.Row(1), "File Not Found: FBASES.DAT");
}

// A base list that ends in a part-record is damaged: the set-up stops as the
// scan would (error 100), before any base question and with nothing saved.
TEST_F(Dialog, CutShortBaseListStopsBeforeAnythingIsSaved) {
  std::string bytes = testing::FileBaseListBytes({{"Games", "GAMES", "", 0}, {"Misc", "MISC", "", 0}});
  bytes.resize(bytes.size() - 100);  // the second record cut short
  files_.AddFile("data/FBASES.DAT", bytes);
  MemoryConsole console("TOP\r5\ryy");
  try {
    RunConfigurationDialog(settings_, console, files_);
    FAIL() << "a base list cut short was accepted";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, 100);
    EXPECT_EQ(error.detail, "reading data/FBASES.DAT: a record is cut short");
  }
  EXPECT_EQ(console.transcript().find("Should the list include"), std::string::npos);
  EXPECT_FALSE(files_.HasFile("ZOLT.CFG"));
  EXPECT_FALSE(files_.HasFile("ZOLT.OFF"));
}

}  // namespace
}  // namespace zolt
