/*
 * Keeps each file as a string of bytes under its normalised path, beside a set of directories, a
 * table of open handles and a table of locks. A handle remembers a path and not the bytes, so each
 * read or write looks the file up again and notices a change made through another handle. Calls
 * that change bytes stamp the file through Touch, from one clock shared by all files. The lookups
 * compare paths exactly, so public methods normalise what they are given before using it.
 */
#include "memory_file_system.h"

#include <algorithm>
#include <cstring>

namespace zolt::testing {

// Both ends are stripped repeatedly, so "././BULL//" becomes "BULL". A lone "/" is kept, and "./"
// becomes "", the current directory.
std::string NormalPath(std::string_view path) {
  while (path.starts_with("./")) path.remove_prefix(2);
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  return path == "." ? std::string() : std::string(path);
}

std::string DirectoryOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

void MemoryFileSystem::AddDirectory(std::string_view path) {
  // Walks upwards: "A/B/C" adds "A/B/C", "A/B" and "A", then stops at "", which is in the set from
  // the start.
  for (std::string directory = NormalPath(path); !directory.empty(); directory = DirectoryOf(directory)) {
    directories_.insert(directory);
  }
}

void MemoryFileSystem::AddFile(std::string_view path, std::string_view bytes) {
  const std::string file = NormalPath(path);
  AddDirectory(DirectoryOf(file));
  files_[file] = std::string(bytes);
  Touch(file);
}

std::string MemoryFileSystem::Bytes(std::string_view path) const {
  const auto file = files_.find(NormalPath(path));
  return file == files_.end() ? std::string() : file->second;
}

bool MemoryFileSystem::HasFile(std::string_view path) const { return files_.contains(NormalPath(path)); }

std::vector<std::string> MemoryFileSystem::FilePaths() const {
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : files_) paths.push_back(path);
  return paths;
}

FileKind MemoryFileSystem::KindOf(const std::string& path) const {
  if (files_.contains(path)) return FileKind::kRegular;
  if (directories_.contains(path)) return FileKind::kDirectory;
  return FileKind::kMissing;
}

int MemoryFileSystem::CheckDirectoryOf(const std::string& path) const {
  // A path without a slash has the directory "", which is present from construction, so top-level
  // files pass.
  return directories_.contains(DirectoryOf(path)) ? 0 : kPathNotFound;
}

int MemoryFileSystem::OpenRead(const std::string& path, FileHandle& handle) {
  const std::string name = NormalPath(path);
  // Tells the two kinds of missing apart: "A/B" gives kPathNotFound when there is no directory
  // "A", and kFileNotFound when only "B" is missing. A directory does open here, and it is Read
  // that refuses it.
  if (KindOf(name) == FileKind::kMissing) return CheckDirectoryOf(name) != 0 ? kPathNotFound : kFileNotFound;
  handle = nextHandle_++;
  handles_[handle] = Open{name, 0, false};
  return 0;
}

int MemoryFileSystem::Read(FileHandle handle, std::span<std::uint8_t> into, std::size_t& got) {
  const auto open = handles_.find(handle);
  if (open == handles_.end() || open->second.writing) return kInvalidHandle;
  const auto file = files_.find(open->second.path);
  // A file removed or renamed away since the handle was opened ends here too.
  if (file == files_.end()) return kAccessDenied;  // a directory
  const std::string& bytes = file->second;
  // The position can lie past the end, after ReadAt or when the file was cut, and the clamp keeps
  // the subtraction below from wrapping. With 10 bytes, position 8 and room for 4, `got` is 2 and
  // the position becomes 10; the next read returns 0 with `got` 0, which is how the end of the
  // file shows.
  const std::uint64_t at = std::min<std::uint64_t>(open->second.position, bytes.size());
  got = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), bytes.size() - at));
  std::memcpy(into.data(), bytes.data() + at, got);
  open->second.position = at + got;
  return 0;
}

int MemoryFileSystem::ReadAt(FileHandle handle, std::uint64_t offset, std::span<std::uint8_t> into, std::size_t& got) {
  const auto open = handles_.find(handle);
  if (open == handles_.end() || open->second.writing) return kInvalidHandle;
  // This moves the handle's own position, so a later Read goes on from the end of this one.
  open->second.position = offset;
  return Read(handle, into, got);
}

int MemoryFileSystem::GetHandleInfo(FileHandle handle, FileInfo& info) {
  const auto open = handles_.find(handle);
  if (open == handles_.end()) return kInvalidHandle;
  return GetPathInfo(open->second.path, info);
}

int MemoryFileSystem::GetPathInfo(const std::string& path, FileInfo& info) {
  const std::string name = NormalPath(path);
  // A missing path is no error: the call returns 0 with kMissing, and size and stamp 0.
  info.kind = KindOf(name);
  info.size = info.kind == FileKind::kRegular ? files_.at(name).size() : 0;
  const auto stamp = modified_.find(name);
  info.modified = info.kind == FileKind::kRegular && stamp != modified_.end() ? stamp->second : 0;
  return 0;
}

int MemoryFileSystem::CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) {
  const std::string name = NormalPath(target);
  if (const int error = CheckDirectoryOf(name); error != 0) return error;
  const std::string directory = DirectoryOf(name);
  // "BULL/TOPTEN.asc" gives "BULL/.TOPTEN.asc.new". Without a slash rfind returns npos, and adding
  // 1 wraps to 0, so the whole name is taken.
  tempPath = (directory.empty() ? "" : directory + "/") + "." + name.substr(name.rfind('/') + 1) + ".new";
  // The temporary name is fixed for a target, so a second call for the same target empties the
  // first one's file.
  files_[tempPath].clear();
  Touch(tempPath);
  handle = nextHandle_++;
  handles_[handle] = Open{tempPath, 0, true};
  return 0;
}

int MemoryFileSystem::Write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& put) {
  const auto open = handles_.find(handle);
  if (open == handles_.end() || !open->second.writing) return kInvalidHandle;
  files_[open->second.path].append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  Touch(open->second.path);
  put = bytes.size();
  return 0;
}

int MemoryFileSystem::OpenUpdate(const std::string& path, bool create, FileHandle& handle) {
  const std::string name = NormalPath(path);
  switch (KindOf(name)) {
    case FileKind::kDirectory: return kAccessDenied;
    case FileKind::kMissing:
      // The directory is checked before `create` is looked at, so a missing directory gives
      // kPathNotFound either way. A file already there keeps its bytes.
      if (const int error = CheckDirectoryOf(name); error != 0) return error;
      if (!create) return kFileNotFound;
      files_[name].clear();
      Touch(name);
      break;
    default: break;
  }
  handle = nextHandle_++;
  handles_[handle] = Open{name, 0, false, true};
  return 0;
}

std::string* MemoryFileSystem::UpdateBytes(FileHandle handle) {
  const auto open = handles_.find(handle);
  if (open == handles_.end() || !open->second.update) return nullptr;
  const auto file = files_.find(open->second.path);
  return file == files_.end() ? nullptr : &file->second;
}

int MemoryFileSystem::WriteAt(FileHandle handle, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                              std::size_t& put) {
  std::string* const file = UpdateBytes(handle);
  if (file == nullptr) return kInvalidHandle;
  // Grows the file only when the write ends past it, filling a gap with zero bytes: 3 bytes at
  // offset 6 of a 4-byte file make 9, with bytes 4 and 5 zero.
  if (file->size() < offset + bytes.size()) file->resize(static_cast<std::size_t>(offset + bytes.size()));
  std::memcpy(file->data() + offset, bytes.data(), bytes.size());
  Touch(handles_.at(handle).path);
  put = bytes.size();
  return 0;
}

int MemoryFileSystem::Truncate(FileHandle handle, std::uint64_t size) {
  std::string* const file = UpdateBytes(handle);
  if (file == nullptr) return kInvalidHandle;
  // A larger size extends the file with zero bytes instead of cutting it.
  file->resize(static_cast<std::size_t>(size));
  Touch(handles_.at(handle).path);
  return 0;
}

int MemoryFileSystem::TryLock(FileHandle handle, bool& taken) {
  const auto open = handles_.find(handle);
  if (open == handles_.end()) return kInvalidHandle;
  // The entry goes in only when the path has no lock yet, and `free` tells whether it did. A lock
  // held by another handle is reported through `taken` as false, still with return value 0; asking
  // again with the holding handle gives true.
  const auto [held, free] = locks_.try_emplace(open->second.path, handle);
  taken = free || held->second == handle;
  return 0;
}

int MemoryFileSystem::SyncDirectory(const std::string& path) {
  return directories_.contains(NormalPath(path)) ? 0 : kPathNotFound;
}

int MemoryFileSystem::Sync(FileHandle handle) { return handles_.contains(handle) ? 0 : kInvalidHandle; }

int MemoryFileSystem::Close(FileHandle handle) {
  // Closing is the only way a lock is given up, so it is dropped together with the handle.
  std::erase_if(locks_, [&](const auto& lock) { return lock.second == handle; });
  return handles_.erase(handle) == 1 ? 0 : kInvalidHandle;
}

int MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::string source = NormalPath(from);
  const std::string target = NormalPath(to);
  const auto file = files_.find(source);
  // All checks come before the first change, so a failed rename leaves both files as they were.
  // Directories are not in files_, so renaming one gives kFileNotFound.
  if (file == files_.end()) return kFileNotFound;
  if (directories_.contains(target)) return kAccessDenied;
  if (const int error = CheckDirectoryOf(target); error != 0) return error;
  std::string bytes = std::move(file->second);
  // The source is erased before the target is written; the other way round, renaming a file to its
  // own name would delete it.
  files_.erase(file);
  files_[target] = std::move(bytes);
  // A rename changes no bytes: the file keeps its stamp.
  const std::int64_t stamp = modified_[source];
  modified_.erase(source);
  modified_[target] = stamp;
  return 0;
}

int MemoryFileSystem::Remove(const std::string& path) {
  const std::string name = NormalPath(path);
  // The clock is not turned back, so a file made again at this path gets a higher stamp than the
  // removed one had.
  modified_.erase(name);
  return files_.erase(name) == 1 ? 0 : kFileNotFound;
}

int MemoryFileSystem::List(const std::string& directory, std::vector<std::string>& names) {
  return NamesIn(directory, files_, directories_, names) ? 0 : kPathNotFound;
}

int MemoryFileSystem::CurrentDirectory(std::string& path) {
  path = "/";
  return 0;
}

int MemoryFileSystem::EnterDirectory(const std::string& path) {
  return directories_.contains(NormalPath(path)) ? 0 : kPathNotFound;
}

int MemoryFileSystem::DosError(int error, FileOperation, const std::string&) { return error; }

}  // namespace zolt::testing
