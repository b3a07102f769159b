#include "render/html_page.h"

#include <gtest/gtest.h>

#include <string>

namespace zolt::render {
namespace {

bool Holds(const std::string& page, const std::string& part) { return page.find(part) != std::string::npos; }

TEST(HtmlPageTest, ListAsATableInTheBulletinsColours) {
  const FileList list{"|09Cool ^3BBS",
                      {{"A<B&C.ZIP", 4294967295u, "x |14|17y"}, {"Q\"'.ARJ", 7, "<b>&amp; \"'\xCD%PAz%CL%aow%XY|24"}},
                      {}};
  const std::string page = HtmlPage(list);

  const std::string wanted[] = {
      "<title>Cool BBS</title>",
      "<h1><span class=\"f9\">Top </span><span class=\"f15\">2 </span><span class=\"f9\">Popular Files</span></h1>",
      "<p><span class=\"f10\">Downloaded from </span><span class=\"f9\">Cool BBS</span></p>",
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
  for (const std::string outside : {"<script", "src=", "href=", "url(", "@import"}) {
    EXPECT_FALSE(Holds(page, outside)) << outside;
  }
}

TEST(HtmlPageTest, BoardWithoutANameTitlesTheList) {
  const std::string page = HtmlPage(FileList{" |09 ", {}, {}});
  EXPECT_TRUE(Holds(page, "<title>Top 0 Popular Files</title>")) << page;
  EXPECT_TRUE(Holds(page, "<tbody>\n</tbody>")) << page;
}

}  // namespace
}  // namespace zolt::render
