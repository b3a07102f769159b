// RunSettings: the state that the stages of one run share. It lives for the
// whole run; each field has one writer (the stage named beside it).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/record_limits.h"
#include "text/dos_wildcard.h"
#include "text/short_text.h"

namespace zolt {

// The host releases whose record files differ in layout: the 1990s releases,
// the Y2K-fixed ones (the Win32 port among them), and 1.10 on.
enum class HostLayout : std::uint8_t { k1990s, kY2k, k1x };

// Bases left out of the scan, by their list name (first 12 bytes), in the
// order they were added: entry i is line i + 1 of the exclusion file. It grows
// as needed (a board may have any number of bases), and a name is looked up
// in one step, however many entries there are.
class ExclusionList {
 public:
  // Appends the first 12 bytes of `listName`.
  void Add(std::string_view listName);
  void Clear();
  // The index of the first entry equal to `listName` byte for byte (letter
  // case counts); nothing when none is.
  std::optional<std::size_t> Find(std::string_view listName) const;
  const std::vector<ShortText<kListNameSize>>& entries() const { return entries_; }

 private:
  std::vector<ShortText<kListNameSize>> entries_;
  std::unordered_map<std::string, std::size_t> firstOf_;  // an entry's text: the index of its first line
};

// Single files left out of the ranking, by DOS wildcard patterns (NAME.EXT,
// see MatchesDosPattern), each for every base or for one base only.
struct FilePattern {
  std::string listName;  // upper-cased; empty: every base
  std::string pattern;   // upper-cased
  std::size_t line = 0;  // its line in the file, for the report of a list name that names no base
};

// The patterns that hold for the files of one base: every base's and those
// of its list name. It points into the LeftOutFiles that gave it.
class FilesLeftOut {
 public:
  FilesLeftOut() = default;
  FilesLeftOut(const DosPatternSet* everyBase, const DosPatternSet* thisBase)
      : everyBase_(everyBase), thisBase_(thisBase) {}
  // True when no pattern holds for the base: then no file needs a look.
  bool empty() const { return everyBase_ == nullptr && thisBase_ == nullptr; }
  // True when `fileName` matches one of the patterns.
  bool LeavesOut(std::string_view fileName) const {
    return (everyBase_ != nullptr && everyBase_->Matches(fileName)) ||
           (thisBase_ != nullptr && thisBase_->Matches(fileName));
  }

 private:
  const DosPatternSet* everyBase_ = nullptr;  // null when it holds none
  const DosPatternSet* thisBase_ = nullptr;
};

// All the patterns of a configuration, kept by the bases they hold for, so
// that a base finds its own in one step and a file is matched against them
// in a time that does not grow with their number (DosPatternSet).
class LeftOutFiles {
 public:
  LeftOutFiles() = default;
  LeftOutFiles(std::initializer_list<FilePattern> patterns);
  void Add(const FilePattern& pattern);
  std::size_t size() const { return size_; }
  // The patterns that hold for the base `listName` (whose letter case does
  // not count).
  FilesLeftOut For(std::string_view listName) const;
  // True when a pattern holds for the list name `listName` alone (whose
  // letter case does not count).
  bool NamesList(std::string_view listName) const;
  // The patterns that hold for one list name, in the order added.
  const std::vector<FilePattern>& listPatterns() const { return listPatterns_; }

 private:
  std::size_t size_ = 0;
  std::vector<FilePattern> listPatterns_;
  DosPatternSet everyBase_;
  std::unordered_map<std::string, DosPatternSet> byList_;  // by the list name, upper-cased
};

struct RunSettings {
  // Paths are kept whole, however long: the system decides what it accepts.
  std::string dataDir;                         // host stage; a plain prefix with its own trailing separator
  std::string bulletinDir;                     // host stage; prefix of the bulletin's path
  ShortText<80> bbsName;                       // host stage; without colour codes
  std::string configFileName = "ZOLT.CFG";     // configuration stage
  std::string exclusionFileName = "ZOLT.OFF";  // configuration stage
  std::string leftOutFileName = "ZOLT.SKP";    // configuration stage; the single files left out
  std::string bulletinFileName;                // configuration stage and dialog; ends in ".asc" once loaded
  std::uint16_t requestedCount = 0;            // configuration; after the scan, the number of files ranked
  ExclusionList exclusions;                    // configuration stage and dialog
  LeftOutFiles leftOut;                        // configuration stage
  std::uint16_t hotDays = 0;                   // configuration stage: rank the gains of that many days; 0: totals
  bool forceConfiguration = false;             // "-C" or "/C" on the command line
  std::optional<HostLayout> layoutOption;      // "--layout" on the command line; else chosen by the host stage
  HostLayout layout = HostLayout::k1990s;      // host stage; how the board's record files are laid out
};

// The longest period a hot bulletin ranks, in days.
inline constexpr std::uint16_t kLongestHotDays = 90;

// Appends the first 12 bytes of `listName` to the exclusion list.
void AddExclusion(RunSettings& settings, std::string_view listName);

// False when an entry of the exclusion list equals `listName` byte for byte
// (letter case counts).
bool IsIncluded(const RunSettings& settings, std::string_view listName);
bool IsIncluded(const ExclusionList& exclusions, std::string_view listName);

}  // namespace zolt
