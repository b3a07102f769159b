// The popular-files list as a web page: a self-contained HTML5 document in
// UTF-8 with the bulletin's colours, no scripts and nothing loaded from
// elsewhere. Its title is the board's name without codes; its table has one
// row per file (file name, times downloaded, description). Pipe colour codes
// become coloured spans; the display codes "%CL", "%PA" and "%AO" and scheme
// colours ("^" and a digit) show nothing; the file name is shown exactly as
// stored. All text is escaped, so no byte of the list can become markup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zolt::render {

// One file of the list. The texts are code page 437; the description may
// hold the board's codes, which colour it as they would on the board.
struct ListedFile {
  std::string fileName;
  std::uint32_t downloads = 0;
  std::string description;
};

// The list, most downloaded file first, and the board it comes from (whose
// name may hold the board's codes too).
struct FileList {
  std::string boardName;
  std::vector<ListedFile> files;
  std::string heading;  // with the board's codes; empty: "Top N Popular Files"
};

// The page for the list: the title, the bulletin's heading and the table.
std::string HtmlPage(const FileList& list);

}  // namespace zolt::render
