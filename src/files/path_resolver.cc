/*
 * Translates a stored path in two stages: a drive letter or leading separator is replaced by a
 * root directory, then the remaining components are matched against what is on disk. Resolve runs
 * both, using DriveDirectory to look up or infer the drive and Match to fix letter case from
 * cached listings. The listings, the current directory and the last result go stale when files or
 * the current directory change, so Forget has to be called then; drives already inferred outlive
 * it.
 */
#include "files/path_resolver.h"

#include <algorithm>
#include <utility>

#include "text/text.h"

namespace zolt {
namespace {

bool IsSeparator(char ch) { return ch == '/' || ch == '\\'; }

bool SameIgnoringCase(std::string_view a, std::string_view b) { return UpperAscii(a) == UpperAscii(b); }

// The non-empty components of a path, whichever separator it uses.
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto end = std::find_if(path.begin(), path.end(), IsSeparator);
    const auto length = static_cast<std::size_t>(end - path.begin());
    if (length > 0) parts.push_back(path.substr(0, length));
    // The last component has no separator after it, so length + 1 would run past the end without
    // the min.
    path.remove_prefix(std::min(path.size(), length + 1));
  }
  return parts;
}

std::string WithSlash(std::string directory) {
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
}

}  // namespace

std::optional<char> DriveLetter(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return std::nullopt;
  const char letter = UpperAscii(path.substr(0, 1))[0];
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return letter;
}

PathResolver::PathResolver(FileSystem& files, const std::vector<DriveMapping>& drives) : files_(files) {
  for (const DriveMapping& drive : drives) drives_[drive.letter] = WithSlash(drive.directory);
}

std::string PathResolver::Resolve(std::string_view stored, FileInfo* seen) {
  FileInfo found;
  if (seen == nullptr) seen = &found;
  *seen = FileInfo{};
  if (stored.empty() || files_.NativeDosPaths()) return std::string(stored);
  // An answer from this cache leaves seen at kMissing, which stands for unknown, not for absent.
  if (last_ && last_->first == stored) return last_->second;

  std::string path(stored);
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string root;
  std::string_view rest = path;
  if (const std::optional<char> letter = DriveLetter(stored)) {
    root = DriveDirectory(*letter, stored);
    rest.remove_prefix(2);
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  } else if (rest.front() == '/') {
    root = "/";
    rest.remove_prefix(1);
  }
  std::string resolved = Match(std::move(root), rest, *seen);
  last_.emplace(std::string(stored), resolved);
  return resolved;
}

std::string PathResolver::ResolveOrKeep(std::string_view stored) {
  try {
    return Resolve(stored);
  } catch (const UnmappedDrive&) {
    return std::string(stored);
  }
}

void PathResolver::RequireDrive(std::string_view stored) {
  if (files_.NativeDosPaths()) return;
  // Called for its exception; a drive inferred here is also remembered for later calls.
  if (const std::optional<char> letter = DriveLetter(stored)) DriveDirectory(*letter, stored);
}

void PathResolver::Forget() {
  listings_.clear();
  last_.reset();
  here_.reset();
}

const std::string& PathResolver::DriveDirectory(char letter, std::string_view stored) {
  if (const auto known = drives_.find(letter); known != drives_.end()) return known->second;
  std::optional<std::string> inferred = Infer(stored.substr(2));
  if (!inferred) throw UnmappedDrive{letter, std::string(stored)};
  return drives_[letter] = std::move(*inferred);
}

std::optional<std::string> PathResolver::Infer(std::string_view afterDrive) {
  if (!here_) {
    std::string current;
    // Set before the call, so a failed lookup leaves an empty list that infers nothing and is not
    // tried again until Forget.
    here_.emplace();
    if (files_.CurrentDirectory(current) == 0) {
      for (const std::string_view part : Components(current)) here_->emplace_back(part);
    }
  }
  const std::vector<std::string>& here = *here_;
  const std::vector<std::string_view> path = Components(afterDrive);
  // Longest match first: in /srv/c/BBS/BBS with the path BBS\BBS\X, k = 3 fails on c and k = 2
  // gives /srv/c/, where k = 1 would have given /srv/c/BBS/.
  for (std::size_t k = std::min(here.size(), path.size()); k >= 1; --k) {
    const std::size_t above = here.size() - k;
    bool same = true;
    for (std::size_t i = 0; i < k && same; ++i) same = SameIgnoringCase(here[above + i], path[i]);
    if (!same) continue;
    std::string drive = "/";
    for (std::size_t i = 0; i < above; ++i) drive += here[i] + "/";
    return drive;
  }
  return std::nullopt;
}

std::string PathResolver::Match(std::string resolved, std::string_view rest, FileInfo& seen) {
  {
    std::string whole = resolved + std::string(rest);
    if (rest.empty()) return whole;
    // One lookup settles a path that exists as written, without listing any directory.
    if (files_.GetPathInfo(whole, seen) == 0 && seen.kind != FileKind::kMissing) return whole;
    seen = FileInfo{};
  }
  bool matching = true;
  for (;;) {
    const std::size_t slash = rest.find('/');
    std::string_view component = rest.substr(0, slash);
    if (matching && !component.empty() && component != "." && component != "..") {
      const Listing& listing = ListingOf(resolved);
      // A directory that could not be listed leaves the component as written, and matching goes on
      // below it.
      if (listing.listed && !listing.names.contains(std::string(component))) {
        const auto found = listing.byUpperCase.find(UpperAscii(component));
        if (found != listing.byUpperCase.end()) {
          component = found->second;
        } else {
          matching = false;  // nothing below it can exist: the rest stays as written
        }
      }
    }
    resolved += component;
    if (slash == std::string_view::npos) return resolved;
    resolved += '/';
    rest.remove_prefix(slash + 1);
  }
}

const PathResolver::Listing& PathResolver::ListingOf(const std::string& directory) {
  if (const auto known = listings_.find(directory); known != listings_.end()) return known->second;
  // Entered before the directory is read, so a failure is cached too. The reference stays valid as
  // the map grows, until Forget clears it.
  Listing& listing = listings_[directory];
  std::vector<std::string> names;
  if (files_.List(directory, names) != 0) return listing;  // unreadable: its names stay as written
  listing.listed = true;
  for (std::string& name : names) {
    std::string upper = UpperAscii(name);
    const auto [entry, added] = listing.byUpperCase.emplace(std::move(upper), name);
    // Of Data and DATA, DATA is kept whatever order they are listed in, since it sorts first by
    // bytes. This comparison still needs name, so name is moved only afterwards.
    if (!added && name < entry->second) entry->second = name;
    listing.names.insert(std::move(name));
  }
  return listing;
}

}  // namespace zolt
