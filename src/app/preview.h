// The preview: the bulletin shown as the board shows it, on the program's
// standard output once the console has handed the terminal back. On a
// terminal the pages are drawn in colour, as an ANSI caller gets them, one at
// a time, waiting for a key where the board pauses; anywhere else it is the
// text a caller without ANSI gets, each pause marked. Then it names the files
// beside the bulletin that the board may show in its place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/display_files.h"
#include "render/scheme.h"

namespace zolt {

class FileSystem;
struct ListedBulletin;
struct RunSettings;

// Where the preview goes: standard output, and the keys that end its pauses.
class PreviewScreen {
 public:
  enum class KeyWait { kKey, kInputEnded, kBreak };

  virtual ~PreviewScreen() = default;
  // True on a terminal that shows colours in 80 columns or more; false
  // where plain text goes (a pipe, a file, a dumb or narrow terminal).
  virtual bool IsTerminal() const = 0;
  // True when text goes out as UTF-8; false: as code page 437 bytes.
  virtual bool Utf8() const = 0;
  virtual void Write(std::string_view bytes) = 0;
  // Waits for a key: kInputEnded when none will come, kBreak when Ctrl-C
  // came first (the break flag stays set).
  virtual KeyWait WaitForKey() = 0;
};

// A bulletin to preview, gathered while the run still has the board's files.
struct BulletinPreview {
  std::string path;                               // as the board names it: the bulletin directory, then the file's name
  std::string bytes;                              // the bulletin as it stands on the disk
  std::string directory;                          // the bulletin directory as the board names it
  std::vector<render::DisplayFile> shownInstead;  // files beside it that callers may get in its place
  render::Scheme scheme = render::kStartupScheme;  // the board's, for the scheme colours
  // The files that were new to the list when the bulletin was written, where
  // the list before it is known: the lines of their rows, how many they are
  // and how many rows the bulletin has.
  struct NewFiles {
    std::vector<bool> lines;  // by the bulletin's line (0-based)
    std::size_t count = 0;
    std::size_t rows = 0;
  };
  std::optional<NewFiles> newFiles = {};
};

// Reads the bulletin of `settings`, lists its directory and reads the
// board's scheme (ReadBoardScheme). Failing to read the bulletin is fatal; a
// directory that cannot be listed names no files.
BulletinPreview GatherPreview(const RunSettings& settings, FileSystem& files);

// Marks the rows of the files that `listed` says were new to the list,
// when it describes the bulletin as it stands (its fingerprint is that of
// the preview's bytes) and the list before it was known; otherwise leaves
// the preview without marks.
void MarkNewFiles(BulletinPreview& preview, const ListedBulletin* listed);

// Shows the preview, with the rows of new files marked (in reverse colours
// on a terminal, ending in render::kRowMark in plain text) and a line that
// says how many they are, and names the files shown instead. Returns kExitSuccess,
// or kExitBreak when Ctrl-C ends it (the break flag is then cleared). When
// the input ends, the rest is shown without waiting.
int ShowPreview(const BulletinPreview& preview, PreviewScreen& screen);

}  // namespace zolt
