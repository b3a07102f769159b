#include "files/resolving_file_system.h"

namespace zolt {

bool ResolvingFileSystem::IsInnerPath(const std::string& path) const {
  return tempPaths_.contains(path) || resolved_.contains(path);
}

std::string ResolvingFileSystem::ResolveUnlessInner(const std::string& path) {
  return IsInnerPath(path) ? path : resolver_.Resolve(path);
}

int ResolvingFileSystem::OpenRead(const std::string& path, FileHandle& handle) {
  return inner().OpenRead(resolver_.Resolve(path), handle);
}

int ResolvingFileSystem::GetPathInfo(const std::string& path, FileInfo& info) {
  if (IsInnerPath(path)) return inner().GetPathInfo(path, info);
  // The resolver has mostly looked at the path already.
  FileInfo seen;
  const std::string resolved = resolver_.Resolve(path, &seen);
  if (seen.kind != FileKind::kMissing) {
    info = seen;
    return 0;
  }
  return inner().GetPathInfo(resolved, info);
}

// The board's path made this machine's first, then its links followed.
int ResolvingFileSystem::Resolve(const std::string& path, std::string& resolved) {
  const int error = inner().Resolve(ResolveUnlessInner(path), resolved);
  if (error == 0) resolved_.insert(resolved);
  return error;
}

int ResolvingFileSystem::Identify(const std::string& path, FileIdentity& identity) {
  return inner().Identify(ResolveUnlessInner(path), identity);
}

int ResolvingFileSystem::CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) {
  const int error = inner().CreateBeside(ResolveUnlessInner(target), tempPath, handle);
  if (error == 0) {
    tempPaths_.insert(tempPath);
    resolver_.Forget();
  }
  return error;
}

int ResolvingFileSystem::Rename(const std::string& from, const std::string& to) {
  const int error = inner().Rename(ResolveUnlessInner(from), ResolveUnlessInner(to));
  if (error == 0) tempPaths_.erase(from);
  resolver_.Forget();
  return error;
}

int ResolvingFileSystem::Remove(const std::string& path) {
  const int error = inner().Remove(ResolveUnlessInner(path));
  if (error == 0) tempPaths_.erase(path);
  resolver_.Forget();
  return error;
}

int ResolvingFileSystem::List(const std::string& directory, std::vector<std::string>& names) {
  return inner().List(resolver_.Resolve(directory), names);
}

int ResolvingFileSystem::EnterDirectory(const std::string& path) {
  const int error = inner().EnterDirectory(resolver_.Resolve(path));
  resolver_.Forget();
  return error;
}

int ResolvingFileSystem::DosError(int error, FileOperation operation, const std::string& path) {
  return inner().DosError(error, operation, IsInnerPath(path) ? path : resolver_.ResolveOrKeep(path));
}

}  // namespace zolt
