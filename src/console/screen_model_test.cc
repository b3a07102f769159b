/*
 * Drives a ScreenModel directly and compares screen rows, single cells and the cursor with worked
 * positions. The tests set windows smaller than the screen, because rows are read back in absolute
 * coordinates while the cursor is reported relative to the window.
 */
#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace zolt {
namespace {

std::string Trimmed(const ScreenModel& screen, int row) {
  std::string text = screen.RowText(row);
  // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(ScreenModelTest, TextWrapsAtTheWindowsRightEdge) {
  ScreenModel screen;
  screen.SetWindow({11, 3, 15, 6});  // five columns wide
  screen.SetColour(Colour::kYellow);
  screen.Write("abcdefg");
  // Columns 11 to 15 take a to e; f and g go to the window's second row, screen row 4, which
  // leaves the cursor at column 3.
  EXPECT_EQ(Trimmed(screen, 3), std::string(10, ' ') + "abcde");
  EXPECT_EQ(Trimmed(screen, 4), std::string(10, ' ') + "fg");
  EXPECT_EQ(screen.At(16, 3).ch, ' ');  // nothing lands right of the window
  EXPECT_EQ(screen.At(12, 4).colour, Colour::kYellow);
  EXPECT_EQ(screen.column(), 3);
  EXPECT_EQ(screen.row(), 2);
}

TEST(ScreenModelTest, LineEndOnTheLastRowScrollsOnlyTheWindow) {
  ScreenModel screen;
  screen.Write("title");
  screen.SetWindow({1, 5, 80, 7});
  std::vector<Window> scrolls;
  screen.SetScrollListener([&](const Window& window) { scrolls.push_back(window); });
  screen.Write("one");
  screen.NewLine();
  screen.Write("two");
  screen.NewLine();
  screen.Write("three");
  EXPECT_TRUE(scrolls.empty());
  // The window covers rows 5 to 7, so this line end moves "two" and "three" up and drops "one",
  // while the title in row 1 stays.
  screen.NewLine();  // on the window's last row
  screen.Write("four");

  EXPECT_EQ(Trimmed(screen, 1), "title");
  EXPECT_EQ(Trimmed(screen, 5), "two");
  EXPECT_EQ(Trimmed(screen, 6), "three");
  EXPECT_EQ(Trimmed(screen, 7), "four");
  EXPECT_EQ(screen.row(), 3);
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_EQ(scrolls[0], (Window{1, 5, 80, 7}));
}

TEST(ScreenModelTest, FillingTheWindowsLastCellScrolls) {
  ScreenModel screen;
  screen.SetWindow({1, 24, 80, 25});
  // Window row 2 is screen row 25, the last one. The 80th x completes it and scrolls it to row 24
  // without a NewLine call.
  screen.MoveCursor(1, 2);
  screen.Write(std::string(80, 'x'));
  EXPECT_EQ(Trimmed(screen, 24), std::string(80, 'x'));
  EXPECT_EQ(Trimmed(screen, 25), "");
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 2);
}

TEST(ScreenModelTest, ClearToEndOfLineStopsAtTheWindowAndKeepsTheCursor) {
  ScreenModel screen;
  screen.Write(std::string(80, 'x'));
  screen.SetWindow({1, 1, 60, 25});
  screen.MoveCursor(5, 1);
  screen.ClearToEndOfLine();
  // Columns 1 to 4 lie left of the cursor and 61 to 80 outside the window, so 56 columns are
  // blanked.
  EXPECT_EQ(Trimmed(screen, 1), "xxxx" + std::string(56, ' ') + std::string(20, 'x'));
  EXPECT_EQ(screen.column(), 5);
  EXPECT_EQ(screen.row(), 1);
}

TEST(ScreenModelTest, MoveCursorOutsideTheWindowIsIgnored) {
  ScreenModel screen;
  screen.SetWindow({1, 5, 80, 25});  // 80 x 21
  screen.MoveCursor(7, 3);
  // One step past an edge on each side: the window is 80 columns wide and 25 - 5 + 1 = 21 rows
  // high.
  for (const auto& [column, row] : std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {81, 1}, {1, 22}, {-1, -1}}) {
    screen.MoveCursor(column, row);
    EXPECT_EQ(screen.column(), 7) << column << "," << row;
    EXPECT_EQ(screen.row(), 3) << column << "," << row;
  }
  // The far corner still belongs to the window, so the limits are inclusive.
  screen.MoveCursor(80, 21);
  EXPECT_EQ(screen.column(), 80);
  EXPECT_EQ(screen.row(), 21);
}

}  // namespace
}  // namespace zolt
