#include "files/resolving_file_system.h"

namespace zolt {

std::string ResolvingFileSystem::Own(const std::string& path) {
  return tempPaths_.contains(path) ? path : resolver_.Resolve(path);
}

int ResolvingFileSystem::OpenRead(const std::string& path, FileHandle& handle) {
  return inner_.OpenRead(resolver_.Resolve(path), handle);
}

int ResolvingFileSystem::Read(FileHandle handle, std::span<std::uint8_t> into, std::size_t& got) {
  return inner_.Read(handle, into, got);
}

int ResolvingFileSystem::Describe(FileHandle handle, FileInfo& info) { return inner_.Describe(handle, info); }

void ResolvingFileSystem::Prefetch(FileHandle handle, std::uint64_t offset, std::uint64_t length) {
  inner_.Prefetch(handle, offset, length);
}

int ResolvingFileSystem::Look(const std::string& path, FileInfo& info) {
  // The resolver has mostly looked at the path already.
  FileInfo seen;
  const std::string resolved = resolver_.Resolve(path, &seen);
  if (seen.kind != FileKind::kMissing) {
    info = seen;
    return 0;
  }
  return inner_.Look(resolved, info);
}

// The board's path made this machine's first, then its links followed.
int ResolvingFileSystem::Resolve(const std::string& path, std::string& resolved) {
  return inner_.Resolve(resolver_.Resolve(path), resolved);
}

int ResolvingFileSystem::CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) {
  const int error = inner_.CreateBeside(resolver_.Resolve(target), tempPath, handle);
  if (error == 0) {
    tempPaths_.insert(tempPath);
    resolver_.Forget();
  }
  return error;
}

int ResolvingFileSystem::Write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& put) {
  return inner_.Write(handle, bytes, put);
}

int ResolvingFileSystem::Sync(FileHandle handle) { return inner_.Sync(handle); }

int ResolvingFileSystem::Close(FileHandle handle) { return inner_.Close(handle); }

int ResolvingFileSystem::Rename(const std::string& from, const std::string& to) {
  const int error = inner_.Rename(Own(from), resolver_.Resolve(to));
  if (error == 0) tempPaths_.erase(from);
  resolver_.Forget();
  return error;
}

int ResolvingFileSystem::Remove(const std::string& path) {
  const int error = inner_.Remove(Own(path));
  if (error == 0) tempPaths_.erase(path);
  resolver_.Forget();
  return error;
}

int ResolvingFileSystem::List(const std::string& directory, std::vector<std::string>& names) {
  return inner_.List(resolver_.Resolve(directory), names);
}

int ResolvingFileSystem::CurrentDirectory(std::string& path) { return inner_.CurrentDirectory(path); }

int ResolvingFileSystem::EnterDirectory(const std::string& path) {
  const int error = inner_.EnterDirectory(resolver_.Resolve(path));
  resolver_.Forget();
  return error;
}

bool ResolvingFileSystem::NativeDosPaths() const { return inner_.NativeDosPaths(); }

int ResolvingFileSystem::DosError(int error, FileOperation operation, const std::string& path) {
  return inner_.DosError(error, operation, tempPaths_.contains(path) ? path : resolver_.ResolveOrKeep(path));
}

}  // namespace zolt
