/*
 * Builds the popular-files page as one string, from the head down to the closing tags, keeping no
 * state between calls. ColouredText turns texts with codes into spans, and Sparkline draws the
 * history cells. Spans and style sheet meet only in their class names, f0 to f15 for a foreground
 * and b0 to b7 for a background, so a change to these names has to be made in both. The list's
 * texts reach the markup through AppendEscaped.
 */
#include "render/html_page.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <string_view>

#include "render/codes.h"
#include "render/screen.h"
#include "text/cp437.h"

namespace zolt::render {
namespace {

// The PC text colours 0-15 as the VGA shows them.
constexpr std::string_view kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// Foregrounds of the bulletin's parts that take no code here.
constexpr std::uint8_t kTitlesColour = 11;
constexpr std::uint8_t kNameColour = 14;
constexpr std::uint8_t kTimesColour = 12;
constexpr std::uint8_t kDescriptionColour = 3;
constexpr std::uint8_t kHistoryColour = 10;

std::string StyleSheet(bool pictures) {
  std::string css =
      "body{margin:1em;background:#000;color:#aaa;font-family:\"DejaVu Sans Mono\",monospace}"
      "h1{margin:0 0 .3em;font-size:1.5em;font-weight:normal;white-space:pre}"
      "p{margin:0 0 1em;white-space:pre}"
      "table{border-collapse:collapse}"
      "th,td{padding:0 1.5ch 0 0;text-align:left;vertical-align:top;white-space:pre}"
      "th{font-weight:normal;border-bottom:3px double #00aaaa}"
      "td.times{text-align:right}";
  if (pictures) {
    // The viewBox is stretched unevenly to 96 by 16, so without non-scaling-stroke the line's
    // width would be stretched with it. Visible overflow keeps the half of the stroke that lies
    // beyond the box at its top and bottom edges.
    css +=
        "svg.history{overflow:visible;vertical-align:middle}"
        "svg.history polyline{fill:none;stroke:" +
        std::string(kPalette[kHistoryColour]) +
        ";stroke-width:1.5;stroke-linecap:round;stroke-linejoin:round;vector-effect:non-scaling-stroke}";
  }
  for (int i = 0; i < 16; ++i) {
    css += ".f" + std::to_string(i) + "{color:" + std::string(kPalette[i]) + "}";
  }
  for (int i = 0; i < 8; ++i) {
    css += ".b" + std::to_string(i) + "{background-color:" + std::string(kPalette[i]) + "}";
  }
  return css;
}

// Quotes are escaped too, so the result can also stand inside an attribute. A byte can be
// converted alone because code page 437 has one byte per character; its UTF-8 may be longer, as
// 0xCD becomes three bytes.
void AppendEscaped(std::string& out, char byte) {
  switch (byte) {
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '&': out += "&amp;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    default: out += Cp437ToUtf8(std::string_view(&byte, 1));
  }
}

std::string Escaped(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) AppendEscaped(out, ch);
  return out;
}

// Black gets no background class, as the body is black already: 14 on 1 is "f14 b1", 14 on black
// just "f14".
std::string ColourClass(const Attribute& attribute) {
  std::string name = "f" + std::to_string(attribute.foreground);
  if (attribute.background != kBlack) name += " b" + std::to_string(attribute.background);
  return name;
}

// The text's glyphs in spans of their colours, starting in `foreground` on
// black; a code that is not a colour shows nothing.
std::string ColouredText(std::string_view text, std::uint8_t foreground, const Scheme& scheme) {
  std::string out;
  Attribute attribute{foreground, kBlack, false};
  // Glyphs already escaped but not yet in `out`. flush puts them in the colours of `attribute`, so
  // it has to run before `attribute` changes, or they would take the next colour.
  std::string run;
  auto flush = [&] {
    if (run.empty()) return;
    out += "<span class=\"" + ColourClass(attribute) + "\">" + run + "</span>";
    run.clear();
  };
  for (std::size_t at = 0; at < text.size();) {
    const Code code = ReadCode(text.substr(at));
    at += code.length;
    if (code.kind == CodeKind::kGlyph) {
      AppendEscaped(run, static_cast<char>(code.value));
    } else if (code.kind == CodeKind::kForeground && code.value != attribute.foreground) {
      flush();
      attribute.foreground = code.value;
    } else if (code.kind == CodeKind::kBackground && code.value != attribute.background) {
      flush();
      attribute.background = code.value;
    } else if (code.kind == CodeKind::kScheme) {
      // An entry holds both colours: the foreground in the low four bits, the background in the
      // next three. 0x1E gives 14 on 1; the top bit, blinking, is dropped.
      const std::uint8_t pc = scheme.Entry(code.value);
      const Attribute next{static_cast<std::uint8_t>(pc & 15), static_cast<std::uint8_t>((pc >> 4) & 7), false};
      if (next.foreground == attribute.foreground && next.background == attribute.background) continue;
      flush();
      attribute = next;
    }
  }
  flush();
  return out;
}

// The glyphs of a text with codes, without its surrounding blanks.
std::string GlyphsOnly(std::string_view text) {
  std::string glyphs;
  for (std::size_t at = 0; at < text.size();) {
    const Code code = ReadCode(text.substr(at));
    at += code.length;
    if (code.kind == CodeKind::kGlyph) glyphs.push_back(static_cast<char>(code.value));
  }
  // The length 2 puts the NUL into the set of blanks; without it the literal would end at the NUL
  // and only spaces would be trimmed.
  const auto first = glyphs.find_first_not_of(" \0", 0, 2);
  if (first == std::string::npos) return "";
  return glyphs.substr(first, glyphs.find_last_not_of(" \0", std::string::npos, 2) - first + 1);
}

// Puts `content` in as it is, so the caller has to have escaped it.
std::string TableCell(std::string_view classes, const std::string& content) {
  return "<td class=\"" + std::string(classes) + "\">" + content + "</td>";
}

}  // namespace

std::string IsoDate(std::int32_t day) {
  const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(day))};
  char text[16] = {};
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

std::string Sparkline(std::span<const std::optional<std::uint32_t>> counts, std::span<const std::int32_t> days) {
  std::uint32_t greatest = 0;
  std::uint32_t least = std::numeric_limits<std::uint32_t>::max();
  for (const std::optional<std::uint32_t>& count : counts) {
    if (!count) continue;
    greatest = std::max(greatest, *count);
    least = std::min(least, *count);
  }
  const bool flat = greatest == least;
  // Widened first, as the difference of two 32-bit days can overflow.
  const std::int64_t width = std::int64_t{days.back()} - days.front();
  std::string values;
  std::string dates;
  std::string title = "Downloads:";
  std::string lines;
  std::string run;  // the points of the run of days with a count so far
  std::size_t runPoints = 0;
  auto endRun = [&] {
    if (runPoints == 1) run += " " + run;
    if (runPoints > 0) lines += "<polyline points=\"" + run + "\"></polyline>";
    run.clear();
    runPoints = 0;
  };
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (!counts[i]) {
      endRun();
      continue;
    }
    const std::string count = std::to_string(*counts[i]);
    const std::string date = IsoDate(days[i]);
    // Asks whether a count came before, not whether i is 0, since the first days may have none.
    const bool first = values.empty();
    values += (first ? "" : " ") + count;
    dates += (first ? "" : " ") + date;
    title += (first ? " " : ", ") + count + " on " + date;
    // The separator goes by the run, as each polyline starts anew. For counts 2, none, 6, 4 on
    // successive days the greatest is 6, so the runs are "0,4" and "2,0 3,2". The unsigned
    // subtraction cannot wrap, as no count exceeds `greatest`.
    run += (runPoints == 0 ? "" : " ") + std::to_string(std::int64_t{days[i]} - days.front()) + "," +
           std::to_string(greatest - *counts[i]);
    ++runPoints;
  }
  endRun();
  // With equal counts every y is 0, so a box from -1 to 1 puts the line in the middle. Counts all
  // 0 would otherwise give a height of 0, which turns off the drawing.
  const std::string viewBox = "0 " + std::string(flat ? "-1" : "0") + " " + std::to_string(width) + " " +
                              (flat ? std::string("2") : std::to_string(greatest));
  return "<svg class=\"history\" width=\"96\" height=\"16\" viewBox=\"" + viewBox +
         "\" preserveAspectRatio=\"none\" role=\"img\" data-downloads=\"" + values + "\" data-days=\"" + dates +
         "\"><title>" + title + "</title>" + lines + "</svg>";
}

std::string HtmlPage(const FileList& list) {
  const std::string count = std::to_string(list.files.size());
  const std::string heading = list.heading.empty() ? "|09Top |15" + count + " |09Popular Files" : list.heading;
  std::string title = GlyphsOnly(list.boardName);
  if (title.empty()) title = GlyphsOnly(heading);
  // Decides the style rules, the column title and the cells alike, so that the rows keep as many
  // cells as the header.
  const bool pictures = list.historyDays.size() >= 2;

  std::string page =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\"/>\n"
      "<title>" +
      Escaped(title) +
      "</title>\n"
      "<style>" +
      StyleSheet(pictures) +
      "</style>\n"
      "</head>\n"
      "<body>\n";
  page += "<h1>" + ColouredText(heading, kLightGrey, list.scheme) + "</h1>\n";
  // Joined before the codes are read, so a name that sets no colour goes on in light green, 10.
  page += "<p>" + ColouredText("|10Downloaded from " + list.boardName, kLightGrey, list.scheme) + "</p>\n";
  page += "<table>\n<thead><tr>";
  for (const std::string_view name : {"FileName", "Times", "History", "Description"}) {
    if (name == "History" && !pictures) continue;
    page += "<th class=\"f" + std::to_string(kTitlesColour) + "\">" + std::string(name) + "</th>";
  }
  page += "</tr></thead>\n<tbody>\n";
  for (const ListedFile& file : list.files) {
    page += "<tr>";
    page += TableCell("name f" + std::to_string(kNameColour), Escaped(file.fileName));
    page += TableCell("times f" + std::to_string(kTimesColour), std::to_string(file.downloads));
    if (pictures) {
      // Sparkline pairs counts and days by index and needs at least one count. A row that fails
      // either test gets an empty cell, which keeps the description in its column.
      const bool drawn =
          file.history.size() == list.historyDays.size() &&
          std::any_of(file.history.begin(), file.history.end(), [](const auto& n) { return n.has_value(); });
      page += TableCell("history", drawn ? Sparkline(file.history, list.historyDays) : "");
    }
    page += TableCell("description", ColouredText(file.description, kDescriptionColour, list.scheme));
    page += "</tr>\n";
  }
  page += "</tbody>\n</table>\n</body>\n</html>\n";
  return page;
}

}  // namespace zolt::render
