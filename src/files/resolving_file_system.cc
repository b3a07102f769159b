/*
 * Passes file calls on to an inner file system with their paths put through the resolver. Names
 * made by CreateBeside are kept in tempPaths_, and Rename, Remove and DosError leave those
 * untranslated. Calls that may change a directory or the current one make the resolver forget its
 * listings.
 */
#include "files/resolving_file_system.h"

namespace zolt {

std::string ResolvingFileSystem::ResolveUnlessTemporary(const std::string& path) {
  return tempPaths_.contains(path) ? path : resolver_.Resolve(path);
}

int ResolvingFileSystem::OpenRead(const std::string& path, FileHandle& handle) {
  return inner().OpenRead(resolver_.Resolve(path), handle);
}

int ResolvingFileSystem::GetPathInfo(const std::string& path, FileInfo& info) {
  // The resolver has mostly looked at the path already.
  FileInfo seen;
  const std::string resolved = resolver_.Resolve(path, &seen);
  // Only a file the resolver found is answered from here; for kMissing the inner file system
  // decides, and its error code is passed on.
  if (seen.kind != FileKind::kMissing) {
    info = seen;
    return 0;
  }
  return inner().GetPathInfo(resolved, info);
}

// The board's path made this machine's first, then its links followed.
int ResolvingFileSystem::Resolve(const std::string& path, std::string& resolved) {
  return inner().Resolve(resolver_.Resolve(path), resolved);
}

int ResolvingFileSystem::CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) {
  const int error = inner().CreateBeside(resolver_.Resolve(target), tempPath, handle);
  if (error == 0) {
    tempPaths_.insert(tempPath);
    resolver_.Forget();
  }
  return error;
}

int ResolvingFileSystem::Rename(const std::string& from, const std::string& to) {
  const int error = inner().Rename(ResolveUnlessTemporary(from), resolver_.Resolve(to));
  // A failed rename keeps the entry: the file still has its temporary name, and the Remove that
  // follows in ReplacementFile must pass it as it is.
  if (error == 0) tempPaths_.erase(from);
  resolver_.Forget();
  return error;
}

int ResolvingFileSystem::Remove(const std::string& path) {
  const int error = inner().Remove(ResolveUnlessTemporary(path));
  if (error == 0) tempPaths_.erase(path);
  resolver_.Forget();
  return error;
}

int ResolvingFileSystem::List(const std::string& directory, std::vector<std::string>& names) {
  return inner().List(resolver_.Resolve(directory), names);
}

int ResolvingFileSystem::EnterDirectory(const std::string& path) {
  const int error = inner().EnterDirectory(resolver_.Resolve(path));
  // Relative paths now start from another directory, so earlier listings may no longer apply.
  resolver_.Forget();
  return error;
}

int ResolvingFileSystem::DosError(int error, FileOperation operation, const std::string& path) {
  // ResolveOrKeep returns a path on an unmapped drive as given, where Resolve would throw in the
  // middle of reporting an error.
  return inner().DosError(error, operation, tempPaths_.contains(path) ? path : resolver_.ResolveOrKeep(path));
}

}  // namespace zolt
