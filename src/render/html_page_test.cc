/*
 * Checks the page and its pictures by exact text. Pages are searched for wanted parts, so a change
 * to class names, tag order or spacing within a part fails a test even if a browser would show the
 * same. Pictures are compared whole with fixed strings in a table of cases. The last test joins
 * the two: which rows get a picture, and that a history too short for one leaves no trace.
 */
#include "render/html_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zolt::render {
namespace {

// Says that the part occurs somewhere, not where or how often; order is checked only within one
// part.
bool Holds(const std::string& page, const std::string& part) { return page.find(part) != std::string::npos; }

TEST(HtmlPageTest, ListAsATableInTheBulletinsColours) {
  // The first description sets both colours with no glyph between them, which must give one span
  // and no empty one. The second holds text that looks escaped already and has to be escaped
  // again, a byte outside ASCII, codes that show nothing, and a "%XY" that is no code and stays.
  // The empty heading calls for the default one.
  const FileList list{"|09Cool ^3BBS",
                      {{"A<B&C.ZIP", 4294967295u, "x |14|17y"}, {"Q\"'.ARJ", 7, "<b>&amp; \"'\xCD%PAz%CL%aow%XY|24"}},
                      {}};
  const std::string page = HtmlPage(list);

  const std::string wanted[] = {
      "<title>Cool BBS</title>",
      "<h1><span class=\"f9\">Top </span><span class=\"f15\">2 </span><span class=\"f9\">Popular Files</span></h1>",
      // ^3: entry 4 of the start-up scheme, bright cyan.
      "<p><span class=\"f10\">Downloaded from </span><span class=\"f9\">Cool </span><span class=\"f11\">BBS</span></p>",
      "<tr><th class=\"f11\">FileName</th><th class=\"f11\">Times</th><th class=\"f11\">Description</th></tr>",
      "<tbody>\n<tr><td class=\"name f14\">A&lt;B&amp;C.ZIP</td><td class=\"times f12\">4294967295</td>"
      "<td class=\"description\"><span class=\"f3\">x </span><span class=\"f14 b1\">y</span></td></tr>\n"
      "<tr><td class=\"name f14\">Q&quot;&#39;.ARJ</td><td class=\"times f12\">7</td>"
      "<td class=\"description\"><span class=\"f3\">&lt;b&gt;&amp;amp; &quot;&#39;\xE2\x95\x90zw%XY</span></td></tr>\n"
      "</tbody>",
      ".f14{color:#ffff55}",
      ".b1{background-color:#0000aa}",
  };
  for (const std::string& part : wanted) EXPECT_TRUE(Holds(page, part)) << part << "\nin:\n" << page;
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n", 0), 0u);
  // These are plain text searches: a list whose own texts held "src=" would fail here too, since
  // escaping leaves those characters alone.
  for (const std::string outside : {"<script", "src=", "href=", "url(", "@import"}) {
    EXPECT_FALSE(Holds(page, outside)) << outside;
  }
}

TEST(HtmlPageTest, BoardWithoutANameTitlesTheList) {
  // Two blanks around a code trim to nothing, so the title comes from the default heading. There
  // "|15" is followed by the count "0", and as the code takes just two digits, the 0 still shows.
  const std::string page = HtmlPage(FileList{" |09 ", {}, {}});
  EXPECT_TRUE(Holds(page, "<title>Top 0 Popular Files</title>")) << page;
  EXPECT_TRUE(Holds(page, "<tbody>\n</tbody>")) << page;
}

// Days 20454 to 20461 are 2026-01-01 to 2026-01-08.
TEST(HtmlPageTest, SparklineHoldsTheCountsAndDays) {
  EXPECT_EQ(IsoDate(0), "1970-01-01");
  EXPECT_EQ(IsoDate(20454), "2026-01-01");
  // 2000-01-01 is day 10957; the 31 days of January and 28 more lead to the leap day.
  EXPECT_EQ(IsoDate(11016), "2000-02-29");
  constexpr std::nullopt_t none = std::nullopt;
  const struct {
    std::string name;
    std::vector<std::optional<std::uint32_t>> counts;
    std::vector<std::int32_t> days;
    std::string svg;
  } cases[] = {
      // 3 days wide, 7 high: y = 7 - count.
      {"rising, x by the days",
       {3, 5, 7},
       {20454, 20455, 20457},
       "<svg class=\"history\" width=\"96\" height=\"16\" viewBox=\"0 0 3 7\" preserveAspectRatio=\"none\" "
       "role=\"img\" data-downloads=\"3 5 7\" data-days=\"2026-01-01 2026-01-02 2026-01-04\">"
       "<title>Downloads: 3 on 2026-01-01, 5 on 2026-01-02, 7 on 2026-01-04</title>"
       "<polyline points=\"0,4 1,2 3,0\"></polyline></svg>"},
      // A count that never changed: y 0 in a box from -1 to 1, across the middle.
      {"nothing at all",
       {0, 0},
       {20454, 20461},
       "<svg class=\"history\" width=\"96\" height=\"16\" viewBox=\"0 -1 7 2\" preserveAspectRatio=\"none\" "
       "role=\"img\" data-downloads=\"0 0\" data-days=\"2026-01-01 2026-01-08\">"
       "<title>Downloads: 0 on 2026-01-01, 0 on 2026-01-08</title>"
       "<polyline points=\"0,0 7,0\"></polyline></svg>"},
      {"the same count every night",
       {5, 5, 5},
       {20454, 20455, 20457},
       "<svg class=\"history\" width=\"96\" height=\"16\" viewBox=\"0 -1 3 2\" preserveAspectRatio=\"none\" "
       "role=\"img\" data-downloads=\"5 5 5\" data-days=\"2026-01-01 2026-01-02 2026-01-04\">"
       "<title>Downloads: 5 on 2026-01-01, 5 on 2026-01-02, 5 on 2026-01-04</title>"
       "<polyline points=\"0,0 1,0 3,0\"></polyline></svg>"},
      // 2, none, 6, 4: 6 high; the 2 alone before the gap is a point given twice.
      {"a night without a count is a gap",
       {2, none, 6, 4},
       {20454, 20455, 20456, 20457},
       "<svg class=\"history\" width=\"96\" height=\"16\" viewBox=\"0 0 3 6\" preserveAspectRatio=\"none\" "
       "role=\"img\" data-downloads=\"2 6 4\" data-days=\"2026-01-01 2026-01-03 2026-01-04\">"
       "<title>Downloads: 2 on 2026-01-01, 6 on 2026-01-03, 4 on 2026-01-04</title>"
       "<polyline points=\"0,4 0,4\"></polyline><polyline points=\"2,0 3,2\"></polyline></svg>"},
      {"gaps first and between, the count the same",
       {none, 7, none, 7},
       {20454, 20455, 20456, 20457},
       "<svg class=\"history\" width=\"96\" height=\"16\" viewBox=\"0 -1 3 2\" preserveAspectRatio=\"none\" "
       "role=\"img\" data-downloads=\"7 7\" data-days=\"2026-01-02 2026-01-04\">"
       "<title>Downloads: 7 on 2026-01-02, 7 on 2026-01-04</title>"
       "<polyline points=\"1,0 1,0\"></polyline><polyline points=\"3,0 3,0\"></polyline></svg>"},
      {"a reset, and the largest count",
       {4294967295u, 2},
       {0, 1},
       "<svg class=\"history\" width=\"96\" height=\"16\" viewBox=\"0 0 1 4294967295\" "
       "preserveAspectRatio=\"none\" role=\"img\" data-downloads=\"4294967295 2\" "
       "data-days=\"1970-01-01 1970-01-02\"><title>Downloads: 4294967295 on 1970-01-01, 2 on 1970-01-02</title>"
       "<polyline points=\"0,0 1,4294967293\"></polyline></svg>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares the whole element, so a new or changed attribute has to be entered in each case. In
    // the last case the count 2 has y 4294967295 - 2 = 4294967293, which a signed 32-bit number
    // could not hold.
    EXPECT_EQ(Sparkline(c.counts, c.days), c.svg);
  }
}

// A history of two snapshots or more adds the History column, a picture in
// each row the history holds a count of and an empty cell in the others;
// with fewer, the page is the page without a history, byte for byte.
TEST(HtmlPageTest, PicturesOnlyWithAHistory) {
  // One row for each way through the choice of a picture: A has counts for both days, B has an
  // empty history, whose size differs from that of the days, and C has the right size but no
  // count.
  FileList list{"BBS",
                {{"A.ZIP", 7, "a", {2, 7}}, {"B.ZIP", 3, "b", {}}, {"C.ZIP", 1, "c", {std::nullopt, std::nullopt}}},
                {},
                {20454, 20455}};
  const std::string page = HtmlPage(list);
  // The wanted picture comes from Sparkline itself, so this checks its place in the row; the table
  // of cases checks what it holds.
  const std::string wanted[] = {
      "svg.history{overflow:visible;vertical-align:middle}"
      "svg.history polyline{fill:none;stroke:#55ff55;stroke-width:1.5;stroke-linecap:round;stroke-linejoin:round;"
      "vector-effect:non-scaling-stroke}",
      "<tr><th class=\"f11\">FileName</th><th class=\"f11\">Times</th><th class=\"f11\">History</th>"
      "<th class=\"f11\">Description</th></tr>",
      "<td class=\"times f12\">7</td><td class=\"history\">" + Sparkline(list.files[0].history, list.historyDays) +
          "</td><td class=\"description\">",
      "<td class=\"times f12\">3</td><td class=\"history\"></td><td class=\"description\">",
      "<td class=\"times f12\">1</td><td class=\"history\"></td><td class=\"description\">",
  };
  for (const std::string& part : wanted) EXPECT_TRUE(Holds(page, part)) << part << "\nin:\n" << page;
  for (const std::string outside : {"<script", "src=", "href=", "url(", "@import"}) {
    EXPECT_FALSE(Holds(page, outside)) << outside;
  }

  const FileList plain{"BBS", {{"A.ZIP", 7, "a"}, {"B.ZIP", 3, "b"}, {"C.ZIP", 1, "c"}}, {}};
  for (const std::vector<std::int32_t>& days : {std::vector<std::int32_t>{}, std::vector<std::int32_t>{20454}}) {
    FileList one = list;
    one.historyDays = days;
    // Cuts or fills each history to the number of days: with one day A keeps its 2, B gets a 1 and
    // C stays without a count. The sizes then match, so only the rule on the number of days keeps
    // the pictures out.
    for (ListedFile& file : one.files) file.history.resize(days.size(), 1);
    EXPECT_EQ(HtmlPage(one), HtmlPage(plain));
  }
  // The comparison above would also hold if both pages had the column, so the page without a
  // history is checked on its own.
  EXPECT_FALSE(Holds(HtmlPage(plain), "History"));
  EXPECT_FALSE(Holds(HtmlPage(plain), "svg"));
}

}  // namespace
}  // namespace zolt::render
