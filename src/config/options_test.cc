/*
 * Runs ReadCommandLine over tables of argument vectors and compares the CommandLine it returns
 * with what each row expects. The first two tests cover lines that lead to a run: which arguments
 * stay, what the options set, and when the preview needs no scan. The next two pin down what ends
 * the reading early, what is refused and with which words, and how a date becomes a day number.
 * The last holds UsageText to the list of options and to lines of 80 characters.
 */
#include "config/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolt {
namespace {

using Action = CommandLine::Action;

// Options may stand before, between or after the other arguments. Taking them out leaves the rest
// in the order and letter case given: "--layout=y2k", "TOP10", "--board=/bbs", "/C" leaves
// "TOP10", "/C".
TEST(CommandLine, OptionsAreTakenOutAndTheRestKeepItsOrder) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> classic;
    std::optional<HostLayout> layout;
    std::vector<std::pair<char, std::string>> drives;
    std::string board;
  };
  // A value may follow "=" or be the next argument. The rows also expect "1.X" to be read like
  // "1.x", and a drive letter to come back upper-cased, so "c=/srv/dosbox/c" gives 'C'.
  const std::vector<Case> cases = {
      {{}, {}, std::nullopt, {}, ""},
      {{"top10", "-c"}, {"top10", "-c"}, std::nullopt, {}, ""},
      {{"--layout=y2k", "TOP10", "--board=/bbs", "/C"}, {"TOP10", "/C"}, HostLayout::kY2k, {}, "/bbs"},
      {{"-C", "--layout", "1.X", "weekly"}, {"-C", "weekly"}, HostLayout::k1x, {}, ""},
      {{"--drive", "c=/srv/dosbox/c", "--drive=D=../d", "--layout=1990"},
       {},
       HostLayout::k1990s,
       {{'C', "/srv/dosbox/c"}, {'D', "../d"}},
       ""},
      {{"--drive=C=/x=y"}, {}, std::nullopt, {{'C', "/x=y"}}, ""},           // only the first '=' of the value parts
      {{"--board", "-C"}, {}, std::nullopt, {}, "-C"},                       // a separate value is taken as it is
      {{"--layout=y2k", "--layout=1.x"}, {}, HostLayout::k1x, {}, ""},       // the later one wins
      {{"one", "two", "a/b"}, {"one", "two", "a/b"}, std::nullopt, {}, ""},  // a third is never looked at
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // The row's index marks a failure, since the first row has no argument to name it by.
    SCOPED_TRACE(i);
    const CommandLine line = ReadCommandLine(c.arguments);
    // A refused line leaves the test here and prints its refusal; the fields below are worth
    // comparing only for a run.
    ASSERT_EQ(line.action, Action::kRun) << line.refusal;
    EXPECT_EQ(line.arguments, c.classic);
    EXPECT_EQ(line.layout, c.layout);
    // The sizes must agree before the loop indexes both lists, or a missing drive would be read
    // past the end.
    ASSERT_EQ(line.drives.size(), c.drives.size());
    for (std::size_t d = 0; d < c.drives.size(); ++d) {
      EXPECT_EQ(line.drives[d].letter, c.drives[d].first);
      EXPECT_EQ(line.drives[d].directory, c.drives[d].second);
    }
    // An empty string means that no --board was given. It can't come from "--board=", which is
    // refused.
    EXPECT_EQ(line.boardDir, c.board);
  }
}

TEST(CommandLine, TheOutputsAndWhetherThePreviewIsAlone) {
  struct Case {
    std::vector<std::string> arguments;
    bool preview;
    std::string ansi, html;
    // Expected from PreviewAlone: true when --preview comes without an output file, a tried day,
    // or a -C or /C among the first two remaining arguments. A configuration name or --board
    // doesn't change it.
    bool alone;
  };
  const std::vector<Case> cases = {
      {{}, false, "", "", false},
      {{"--preview"}, true, "", "", true},
      {{"TOP10", "--preview", "--board=/bbs"}, true, "", "", true},
      {{"--preview", "-c"}, true, "", "", false},               // the set-up asks for a run
      {{"/C", "TOP10", "--preview"}, true, "", "", false},      // in either place, either slash
      {{"one", "two", "-C", "--preview"}, true, "", "", true},  // a third argument is never looked at
      {{"--ansi", "BULL/TOPTEN.ans", "--preview"}, true, "BULL/TOPTEN.ans", "", false},
      {{"--html=/srv/www/top.html", "--preview"}, true, "", "/srv/www/top.html", false},
      {{"--ansi=a", "--html=b", "--ansi=c"}, false, "c", "b", false},          // the later one wins
      {{"--html", "C:\\WWW\\TOP.HTM"}, false, "", "C:\\WWW\\TOP.HTM", false},  // taken as it is
      {{"--preview", "--today=2027-01-12"}, true, "", "", false},              // a day tried needs a scan
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    const CommandLine line = ReadCommandLine(c.arguments);
    ASSERT_EQ(line.action, Action::kRun) << line.refusal;
    EXPECT_EQ(line.preview, c.preview);
    EXPECT_EQ(line.ansiFile, c.ansi);
    EXPECT_EQ(line.htmlFile, c.html);
    EXPECT_EQ(PreviewAlone(line), c.alone);
  }
}

// Arguments are read from left to right and the first that decides wins: "--help", "--bogus" gives
// help, while "--bogus", "--help" is refused.
TEST(CommandLine, HelpVersionAndRefusals) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    // Compared as a part of the message, so a row may give just the telling piece, such as "not
    // 'C='".
    std::string refusal;  // what the message says, when refused
    // Set in the rows that refuse a configuration name; a bad option leaves it false.
    bool withUsage = false;
  };
  // A configuration name is cut at its first "." before it is checked, but quoted as typed.
  // "top.cfg/x" becomes "top" and runs, ".CFG" becomes empty and is refused, and "C:\BBS.1\TOP"
  // still holds a backslash after the cut. "+027-01-12" is as long as a good date, so a check of
  // length alone would let it through.
  const std::vector<Case> cases = {
      {{"--help"}, Action::kHelp, ""},
      {{"TOP10", "--version"}, Action::kVersion, ""},
      {{"/?"}, Action::kHelp, ""},
      {{"-C", "-?"}, Action::kHelp, ""},
      {{"-h"}, Action::kHelp, ""},
      {{"-H"}, Action::kHelp, ""},
      {{"--help", "--bogus"}, Action::kHelp, ""},  // the first that decides ends the reading
      {{"one", "two", "-h"}, Action::kRun, ""},    // a third argument is never looked at
      {{"--bogus"}, Action::kRefuse, "zolt: unknown option --bogus; see zolt --help"},
      {{"--Help"}, Action::kRefuse, "zolt: unknown option --Help; see zolt --help"},
      {{"--"}, Action::kRefuse, "zolt: unknown option --; see zolt --help"},
      {{"--version=2"}, Action::kRefuse, "zolt: --version takes no value; see zolt --help"},
      {{"--layout=1.10"}, Action::kRefuse, "zolt: --layout takes 1990, y2k or 1.x, not '1.10'; see zolt --help"},
      {{"--layout"}, Action::kRefuse, "zolt: --layout needs a value (--layout=KIND); see zolt --help"},
      {{"--drive=C"}, Action::kRefuse, "zolt: --drive takes LETTER=DIRECTORY, such as C=/srv/dosbox/c, not 'C'"},
      {{"--drive=C="}, Action::kRefuse, "not 'C='"},
      {{"--drive", "1=/x"}, Action::kRefuse, "not '1=/x'"},
      {{"--drive=C:/x"}, Action::kRefuse, "not 'C:/x'"},
      {{"--drive", "C=/a", "--drive=c=/b"},
       Action::kRefuse,
       "zolt: --drive names C: twice; give each drive once; see zolt --help"},
      {{"--drive=d=/a", "--drive", "D=/a"}, Action::kRefuse, "names D: twice"},  // even to the same directory
      {{"--board="}, Action::kRefuse, "zolt: --board needs a directory; see zolt --help"},
      {{"--ansi="}, Action::kRefuse, "zolt: --ansi needs a file; see zolt --help"},
      {{"--html", ""}, Action::kRefuse, "zolt: --html needs a file; see zolt --help"},
      {{"--html"}, Action::kRefuse, "zolt: --html needs a value (--html=FILE); see zolt --help"},
      {{"--preview=yes"}, Action::kRefuse, "zolt: --preview takes no value; see zolt --help"},
      {{"--bogus", "--help"}, Action::kRefuse, "--bogus"},
      {{"--today=2027-1-12"},
       Action::kRefuse,
       "zolt: --today takes a date as YYYY-MM-DD, such as 2027-01-12, not '2027-1-12'; see zolt --help"},
      {{"--today=2027-02-29"}, Action::kRefuse, "not '2027-02-29'"},  // not a leap year
      {{"--today=2027-13-01"}, Action::kRefuse, "not '2027-13-01'"},
      {{"--today", "+027-01-12"}, Action::kRefuse, "not '+027-01-12'"},
      {{"--today=1969-12-31"}, Action::kRefuse, "not '1969-12-31'"},  // before the history's first day
      {{"--today=2027-01-12", "--no-history"},
       Action::kRefuse,
       "zolt: --today tries the history: --no-history reads none; see zolt --help"},
      {{"C:\\BBS.1\\TOP"},
       Action::kRefuse,
       "zolt: 'C:\\BBS.1\\TOP' is not a configuration name: it must not be empty or hold / or \\",
       true},
      {{"-C", "lists/top"}, Action::kRefuse, "'lists/top'", true},
      {{".CFG"}, Action::kRefuse, "'.CFG'", true},
      {{""}, Action::kRefuse, "''", true},
      {{"a/b", "-h"}, Action::kRefuse, "'a/b'", true},
      {{"top.cfg/x"}, Action::kRun, ""},  // cut at its first "." first: "TOP"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments.front());
    const CommandLine line = ReadCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << line.refusal;
    if (c.action != Action::kRefuse) continue;
    EXPECT_NE(line.refusal.find(c.refusal), std::string::npos) << line.refusal;
    // The message stays on one line; whether the usage goes with it is told by refusalWithUsage.
    EXPECT_EQ(line.refusal.find('\n'), std::string::npos) << line.refusal;
    EXPECT_EQ(line.refusalWithUsage, c.withUsage);
  }
}

// Days since 1970-01-01: 1972 and 2000 were leap years, so 2000-01-01 is
// 30 * 365 + 7 = 10957, and 2000-03-01 is 31 + 29 days after it.
TEST(CommandLine, TheDayTriedIsCountedFrom1970) {
  const struct {
    std::string value;
    std::int32_t day;
  } cases[] = {{"1970-01-01", 0}, {"1970-01-02", 1}, {"2000-01-01", 10957}, {"2000-03-01", 11017}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::vector<std::string> arguments = {"--today=" + c.value};
    // An empty optional equals no number, so a day that was not read fails even where 0 is
    // expected.
    EXPECT_EQ(ReadCommandLine(arguments).today, c.day);
  }
  // Without --today the day must be absent rather than 0, which is a real day, 1970-01-01.
  EXPECT_EQ(ReadCommandLine({}).today, std::nullopt);
}

TEST(CommandLine, TheUsageNamesEveryOption) {
  const std::string usage = UsageText();
  for (const std::string option : {"--board=DIR", "--drive L=DIR", "--layout=KIND", "--preview", "--ansi=FILE",
                                   "--html=FILE", "--today=DATE", "--help", "--version", "-C, /C", "-h, -?, /?"}) {
    // The line end and two blanks before the option, and the blank after it, demand an entry at
    // the start of a line; a mention inside a description doesn't count.
    EXPECT_NE(usage.find("\n  " + option + " "), std::string::npos) << option;
  }
  // The loop below measures only lines closed by a line end, so an unclosed last line would escape
  // it.
  EXPECT_TRUE(usage.ends_with("\n"));
  std::size_t start = 0;
  // For "ab\ncd\n" the pairs of start and end are 0, 2 and 3, 5: the line end itself isn't counted
  // in the width.
  for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
  }
}

}  // namespace
}  // namespace zolt
