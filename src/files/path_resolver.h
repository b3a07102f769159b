// PathResolver: paths as the board stores them, turned into paths of the
// machine the program runs on.
//
// Most boards today run under a DOS emulator (DOSBox, dosemu) and store DOS
// paths such as C:\RENEGADE\DATA\, in whatever letter case DOS accepted. On a
// POSIX system:
//   - a backslash separates directories, as a slash does;
//   - "X:" at the start of a path stands for the directory mounted as drive X:
//     the one a DriveMapping names, or else the one the current directory
//     reveals for a path of the board's system record (LearnBoardPaths): when
//     its last components equal, ignoring letter case, the first components
//     of the path after the drive (the board runs in /srv/dosbox/c/RENEGADE,
//     the data path is C:\RENEGADE\DATA\), the drive is the directory above
//     them; the longest such match wins. Any other path reveals nothing: a
//     base on D:\RENEGADE\CDROM\ is not on C:;
//   - a path that starts with a separator and has no drive is on the board's
//     own drive (that of its system record's paths), as DOS takes it on the
//     current drive; a board whose system record names no drive has paths of
//     this machine, and such a path starts at its root;
//   - on a drive, "." and ".." are taken as DOS takes them, and ".." stops at
//     the drive's root: no path on a drive leaves the directory that stands
//     for it. A relative path that holds ".." is taken from the current
//     directory's place on the board's drive, so it cannot leave it either;
//   - a component that does not exist exactly as written is matched ignoring
//     ASCII letter case in its directory, as DOS would: the exact name wins
//     when it exists, and of several names that differ only in case the
//     first in byte order. Past a component that matches nothing, the rest
//     stays as written (so a new file gets the name it was given).
// Where the system's own paths are DOS paths (FileSystem::NativeDosPaths),
// every path is used as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "files/file_system.h"

namespace zolt {

// A DOS drive and the directory of this machine that stands for it.
struct DriveMapping {
  char letter = 'C';      // 'A' to 'Z'
  std::string directory;  // absolute, or relative to the current directory
};

// Thrown for a stored path on a drive that no mapping names and the current
// directory does not reveal; the run reports it and stops.
struct UnmappedDrive {
  char letter;       // 'A' to 'Z'
  std::string path;  // as stored
};

// The drive letter that `path` starts with ("C:..."), in upper case.
std::optional<char> DriveLetter(std::string_view path);

class PathResolver {
 public:
  // `drives`: the mappings given; of two for the same letter, the later wins.
  // Directory listings are read through `files` once each and kept.
  PathResolver(FileSystem& files, const std::vector<DriveMapping>& drives);

  // The path of this machine for `stored`, by the rules above. Throws
  // UnmappedDrive; failures to look a name up only leave it as written.
  // `seen`, when given, receives what the path names if the resolution found
  // it as it is (else kMissing: unknown), so a caller need not look again.
  std::string Resolve(std::string_view stored, FileInfo* seen = nullptr);
  // Resolve, except that a path on an unknown drive comes back as it is.
  std::string ResolveOrKeep(std::string_view stored);
  // Throws UnmappedDrive unless `stored` has no drive or its drive is known
  // (mapped, or revealed by LearnBoardPaths). Reads no directory.
  void RequireDrive(std::string_view stored);
  // The paths of the board's system record (its data and bulletin
  // directories): the drives they are on that no mapping names are inferred
  // from the current directory where it reveals them, and the first drive
  // they name becomes the board's own. Never throws.
  void LearnBoardPaths(std::string_view dataDir, std::string_view bulletinDir);
  // Drops the listings and results kept so far: for after the program has
  // added, renamed or removed a file itself, or changed directory.
  void Forget();

 private:
  // One directory's names: exactly, and by their upper-case form (the first
  // in byte order of those that share it).
  struct Listing {
    bool listed = false;
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, std::string> byUpperCase;
  };

  const std::string& DriveDirectory(char letter, std::string_view stored);
  std::optional<std::string> Infer(std::string_view afterDrive);
  const std::vector<std::string>& Here();
  // `rest` (after a drive's directory, '/' separators) with "." and ".."
  // taken as DOS takes them, never above the drive's root.
  static std::string WithinDrive(std::string_view rest);
  std::string Match(std::string resolved, std::string_view rest, FileInfo& seen);
  const Listing& ListingOf(const std::string& directory);

  FileSystem& files_;
  std::unordered_map<char, std::string> drives_;  // each directory ends in '/'
  std::optional<char> boardDrive_;                // the drive of the system record's paths
  std::optional<std::vector<std::string>> here_;  // the current directory's components, once read
  std::unordered_map<std::string, Listing> listings_;
  // The last path resolved: an existence check and the open after it ask for
  // the same path.
  std::optional<std::pair<std::string, std::string>> last_;
};

}  // namespace zolt
