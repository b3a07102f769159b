// PathResolver: paths as the board stores them, turned into paths of the
// machine the program runs on.
//
// Most boards today run under a DOS emulator (DOSBox, dosemu) and store DOS
// paths such as C:\RENEGADE\DATA\, in whatever letter case DOS accepted. On a
// POSIX system:
//   - a backslash separates directories, as a slash does;
//   - "X:" at the start of a path stands for the directory mounted as drive X:
//     the one a DriveMapping names, or else the one the current directory
//     reveals: when its last components equal, ignoring letter case, the
//     first components of the path after the drive (the board runs in
//     /srv/dosbox/c/RENEGADE, the data path is C:\RENEGADE\DATA\), the drive
//     is the directory above them; the longest such match wins, and a drive
//     found so stays for the rest of the run;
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
  // (mapped, or revealed by the current directory). Reads no directory.
  void RequireDrive(std::string_view stored);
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
  std::string Match(std::string resolved, std::string_view rest, FileInfo& seen);
  const Listing& ListingOf(const std::string& directory);

  FileSystem& files_;
  std::unordered_map<char, std::string> drives_;  // each directory ends in '/'
  std::optional<std::vector<std::string>> here_;  // the current directory's components, once read
  std::unordered_map<std::string, Listing> listings_;
  // The last path resolved: an existence check and the open after it ask for
  // the same path.
  std::optional<std::pair<std::string, std::string>> last_;
};

}  // namespace zolt
