/*
 * Simulates a disk in memory by keeping two copies of its state: names_ and each inode's bytes as
 * the program sees them, and durableNames_ and the durable fields as a crash would leave them.
 * Calls change the first copy; Sync moves one inode's bytes to the second, SyncDirectory one
 * directory's names, and Crash copies the second back over the first. A path leads through names_
 * to an inode number, and a handle leads through handles_ to the same number, so an open file
 * outlives a rename or removal. File operations ask Died first, which lets FailFrom stop a run at
 * a chosen change.
 */
#include "crash_file_system.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zolt::testing {

void CrashFileSystem::AddDirectory(std::string_view path) {
  // Climbs from the directory to its parents: "A/B" adds "A/B", then "A", and stops at "", which
  // directories_ holds from the start.
  for (std::string directory = NormalPath(path); !directory.empty(); directory = DirectoryOf(directory)) {
    directories_.insert(directory);
  }
}

void CrashFileSystem::AddFile(std::string_view path, std::string_view bytes) {
  const std::string file = NormalPath(path);
  AddDirectory(DirectoryOf(file));
  const InodeNumber number = NewInode();
  Inode& inode = inodes_[number];
  // Bytes are set without another Touch, so the two stamps NewInode made equal stay equal and a
  // crash changes nothing about this file.
  inode.bytes = inode.durable = std::string(bytes);
  names_[file] = durableNames_[file] = number;
}

std::string CrashFileSystem::Bytes(std::string_view path) const {
  const auto name = names_.find(NormalPath(path));
  return name == names_.end() ? std::string() : inodes_.at(name->second).bytes;
}

bool CrashFileSystem::HasFile(std::string_view path) const { return names_.contains(NormalPath(path)); }

std::vector<std::string> CrashFileSystem::FilePaths() const {
  std::vector<std::string> paths;
  for (const auto& [path, inode] : names_) paths.push_back(path);
  return paths;
}

// Names go back first, because the durable ones decide which inodes live on. Rename and Remove
// leave inodes in place, so each durable name still finds its own here; this is the only place
// where inodes are erased.
void CrashFileSystem::Crash() {
  names_ = durableNames_;
  std::set<InodeNumber> named;
  for (const auto& [path, inode] : names_) named.insert(inode);
  for (auto inode = inodes_.begin(); inode != inodes_.end();) {
    if (!named.contains(inode->first)) {
      inode = inodes_.erase(inode);
      continue;
    }
    inode->second.bytes = inode->second.durable;
    inode->second.modified = inode->second.durableModified;
    ++inode;
  }
  handles_.clear();
  locks_.clear();
  // mutatingCalls_ keeps its count for the test to read. With failAt_ at 0 no later call can
  // match, since the count is at least 1 when compared.
  failAt_ = 0;
  dead_ = false;
}

void CrashFileSystem::FailFrom(int n, int error) {
  mutatingCalls_ = 0;
  failAt_ = n;
  failError_ = error;
  dead_ = false;
}

// Once dead_ is set the count stands still, so mutatingCalls_ stays at n. After FailFrom(3, e),
// two changes succeed, the third returns e without effect, and reads before it neither count nor
// fail.
int CrashFileSystem::Died(bool mutating) {
  if (mutating && !dead_) {
    ++mutatingCalls_;
    dead_ = mutatingCalls_ == failAt_;
  }
  return dead_ ? failError_ : 0;
}

FileKind CrashFileSystem::KindOf(const std::string& path) const {
  if (names_.contains(path)) return FileKind::kRegular;
  if (directories_.contains(path)) return FileKind::kDirectory;
  return FileKind::kMissing;
}

int CrashFileSystem::CheckDirectoryOf(const std::string& path) const {
  return directories_.contains(DirectoryOf(path)) ? 0 : kPathNotFound;
}

// Numbers start at 1 and are not reused, which leaves 0 free to mean a directory in Open and
// InfoOf.
CrashFileSystem::InodeNumber CrashFileSystem::NewInode() {
  const InodeNumber number = nextInode_++;
  Inode& inode = inodes_[number];
  Touch(inode);
  inode.durableModified = inode.modified;  // empty on the disk too: nothing of it to lose
  return number;
}

// Handles from OpenRead have neither flag and get nullptr. `open` is set only on success; WriteAt
// and Truncate then also require `update`, which turns away CreateBeside's handles.
CrashFileSystem::Inode* CrashFileSystem::Writable(FileHandle handle, Open*& open) {
  const auto found = handles_.find(handle);
  if (found == handles_.end() || !(found->second.writing || found->second.update)) return nullptr;
  open = &found->second;
  return &inodes_.at(open->inode);
}

void CrashFileSystem::Put(Inode& inode, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  const std::uint64_t end = offset + bytes.size();
  // Grows the file but never shortens it: 3 bytes at offset 3 of "old" make 6 bytes, while 1 byte
  // at offset 0 keeps the other two.
  if (inode.bytes.size() < end) inode.bytes.resize(static_cast<std::size_t>(end));
  std::memcpy(inode.bytes.data() + offset, bytes.data(), bytes.size());
  Touch(inode);
}

FileInfo CrashFileSystem::InfoOf(InodeNumber number) const {
  FileInfo info;
  if (number == 0) {
    info.kind = FileKind::kDirectory;
    return info;
  }
  const Inode& inode = inodes_.at(number);
  info.kind = FileKind::kRegular;
  info.size = inode.bytes.size();
  info.identity = FileIdentity{1, 0, number};
  info.modified = inode.modified;
  return info;
}

int CrashFileSystem::OpenRead(const std::string& path, FileHandle& handle) {
  if (const int error = Died(false)) return error;
  const std::string name = NormalPath(path);
  const FileKind kind = KindOf(name);
  // The missing name is reported as kPathNotFound when its directory is missing too, and as
  // kFileNotFound when only the file is.
  if (kind == FileKind::kMissing) return CheckDirectoryOf(name) != 0 ? kPathNotFound : kFileNotFound;
  handle = nextHandle_++;
  handles_[handle] = Open{kind == FileKind::kRegular ? names_.at(name) : 0, 0, false, false};
  return 0;
}

int CrashFileSystem::Read(FileHandle handle, std::span<std::uint8_t> into, std::size_t& got) {
  if (const int error = Died(false)) return error;
  const auto open = handles_.find(handle);
  if (open == handles_.end() || open->second.writing) return kInvalidHandle;
  if (open->second.inode == 0) return kAccessDenied;  // a directory
  const std::string& bytes = inodes_.at(open->second.inode).bytes;
  // A position past the end is pulled back to it, so the subtraction below cannot wrap: position
  // 10 in a 6-byte file gives at = 6 and got = 0, which is a success that read nothing.
  const std::uint64_t at = std::min<std::uint64_t>(open->second.position, bytes.size());
  got = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), bytes.size() - at));
  std::memcpy(into.data(), bytes.data() + at, got);
  open->second.position = at + got;
  return 0;
}

int CrashFileSystem::ReadAt(FileHandle handle, std::uint64_t offset, std::span<std::uint8_t> into, std::size_t& got) {
  if (const int error = Died(false)) return error;
  const auto open = handles_.find(handle);
  if (open == handles_.end() || open->second.writing) return kInvalidHandle;
  // Moves the handle's own position, so a later Read or Write on this handle goes on from the end
  // of this read.
  open->second.position = offset;
  return Read(handle, into, got);
}

int CrashFileSystem::GetHandleInfo(FileHandle handle, FileInfo& info) {
  if (const int error = Died(false)) return error;
  const auto open = handles_.find(handle);
  if (open == handles_.end()) return kInvalidHandle;
  info = InfoOf(open->second.inode);
  return 0;
}

int CrashFileSystem::GetPathInfo(const std::string& path, FileInfo& info) {
  if (const int error = Died(false)) return error;
  const std::string name = NormalPath(path);
  const auto file = names_.find(name);
  if (file != names_.end()) {
    info = InfoOf(file->second);
  } else {
    // A missing path is no error: the call returns 0 with a default FileInfo.
    info = directories_.contains(name) ? InfoOf(0) : FileInfo{};
  }
  return 0;
}

int CrashFileSystem::Resolve(const std::string& path, std::string& resolved) {
  if (const int error = Died(false)) return error;
  resolved = path;
  return 0;
}

int CrashFileSystem::Identify(const std::string& path, FileIdentity& identity) {
  if (const int error = Died(false)) return error;
  const auto file = names_.find(NormalPath(path));
  identity = file == names_.end() ? FileIdentity{} : InfoOf(file->second).identity;
  return 0;
}

int CrashFileSystem::CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) {
  if (const int error = Died(true)) return error;
  const std::string name = NormalPath(target);
  if (const int error = CheckDirectoryOf(name); error != 0) return error;
  const std::string directory = DirectoryOf(name);
  // "HIST/ZOLT.HST" gives "HIST/.ZOLT.HST.new". Without a slash rfind returns npos, and npos + 1
  // wraps to 0, so the whole name is kept.
  tempPath = (directory.empty() ? "" : directory + "/") + "." + name.substr(name.rfind('/') + 1) + ".new";
  const InodeNumber inode = NewInode();
  names_[tempPath] = inode;
  handle = nextHandle_++;
  handles_[handle] = Open{inode, 0, true, false};
  return 0;
}

int CrashFileSystem::Write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& put) {
  if (const int error = Died(true)) return error;
  Open* open = nullptr;
  Inode* const inode = Writable(handle, open);
  if (inode == nullptr) return kInvalidHandle;
  Put(*inode, open->position, bytes);
  open->position += bytes.size();
  put = bytes.size();
  return 0;
}

int CrashFileSystem::OpenUpdate(const std::string& path, bool create, FileHandle& handle) {
  // With `create` the call counts as a change even when the file already exists and nothing is
  // made.
  if (const int error = Died(create)) return error;
  const std::string name = NormalPath(path);
  switch (KindOf(name)) {
    case FileKind::kDirectory: return kAccessDenied;
    case FileKind::kMissing:
      if (const int error = CheckDirectoryOf(name); error != 0) return error;
      if (!create) return kFileNotFound;
      names_[name] = NewInode();
      break;
    default: break;
  }
  handle = nextHandle_++;
  handles_[handle] = Open{names_.at(name), 0, false, true};
  return 0;
}

int CrashFileSystem::WriteAt(FileHandle handle, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                             std::size_t& put) {
  if (const int error = Died(true)) return error;
  Open* open = nullptr;
  Inode* const inode = Writable(handle, open);
  if (inode == nullptr || !open->update) return kInvalidHandle;
  Put(*inode, offset, bytes);
  put = bytes.size();
  return 0;
}

int CrashFileSystem::Truncate(FileHandle handle, std::uint64_t size) {
  if (const int error = Died(true)) return error;
  Open* open = nullptr;
  Inode* const inode = Writable(handle, open);
  if (inode == nullptr || !open->update) return kInvalidHandle;
  inode->bytes.resize(static_cast<std::size_t>(size));
  Touch(*inode);
  return 0;
}

int CrashFileSystem::TryLock(FileHandle handle, bool& taken) {
  if (const int error = Died(false)) return error;
  const auto open = handles_.find(handle);
  if (open == handles_.end() || open->second.inode == 0) return kInvalidHandle;
  // Locks belong to the inode, not the path, so two handles of one file compete even after a
  // rename. try_emplace leaves an existing holder alone; the same handle asking again gets true,
  // another gets false with a return of 0.
  const auto [held, free] = locks_.try_emplace(open->second.inode, handle);
  taken = free || held->second == handle;
  return 0;
}

int CrashFileSystem::SyncDirectory(const std::string& path) {
  if (const int error = Died(true)) return error;
  const std::string directory = NormalPath(path);
  if (!directories_.contains(directory)) return kPathNotFound;
  const auto inside = [&](const auto& entry) { return DirectoryOf(entry.first) == directory; };
  // Old entries are dropped before the current ones are copied, so removed and renamed names
  // disappear from the disk as well. Only direct entries match: syncing "" leaves "HIST/ZOLT.HST"
  // as it was. After a move between directories, syncing just the target leaves both names on the
  // disk for one inode.
  std::erase_if(durableNames_, inside);
  std::copy_if(names_.begin(), names_.end(), std::inserter(durableNames_, durableNames_.end()), inside);
  return 0;
}

int CrashFileSystem::Sync(FileHandle handle) {
  if (const int error = Died(true)) return error;
  const auto open = handles_.find(handle);
  if (open == handles_.end()) return kInvalidHandle;
  // Syncing a directory's handle succeeds but makes no names durable; that takes SyncDirectory.
  if (open->second.inode == 0) return 0;
  Inode& inode = inodes_.at(open->second.inode);
  inode.durable = inode.bytes;
  inode.durableModified = inode.modified;
  return 0;
}

int CrashFileSystem::Close(FileHandle handle) {
  // The error is kept rather than returned at once, so that the lock and the handle are released
  // even in a dead process. It then takes precedence over kInvalidHandle.
  const int error = Died(false);
  std::erase_if(locks_, [&](const auto& lock) { return lock.second == handle; });
  const bool open = handles_.erase(handle) == 1;
  return error != 0 ? error : open ? 0 : kInvalidHandle;
}

int CrashFileSystem::Rename(const std::string& from, const std::string& to) {
  if (const int error = Died(true)) return error;
  const std::string source = NormalPath(from);
  const std::string target = NormalPath(to);
  const auto file = names_.find(source);
  if (file == names_.end()) return kFileNotFound;
  if (directories_.contains(target)) return kAccessDenied;
  if (const int error = CheckDirectoryOf(target); error != 0) return error;
  // The number is copied out first because erase invalidates `file`. A file already at the target
  // loses its name here, but its inode stays for open handles and for a crash before
  // SyncDirectory.
  const InodeNumber inode = file->second;
  names_.erase(file);
  names_[target] = inode;
  return 0;
}

int CrashFileSystem::Remove(const std::string& path) {
  if (const int error = Died(true)) return error;
  return names_.erase(NormalPath(path)) == 1 ? 0 : kFileNotFound;
}

int CrashFileSystem::List(const std::string& directory, std::vector<std::string>& names) {
  if (const int error = Died(false)) return error;
  return NamesIn(directory, names_, directories_, names) ? 0 : kPathNotFound;
}

int CrashFileSystem::CurrentDirectory(std::string& path) {
  if (const int error = Died(false)) return error;
  path = "/";
  return 0;
}

int CrashFileSystem::EnterDirectory(const std::string& path) {
  if (const int error = Died(false)) return error;
  // Only checks that the directory exists; later paths are still looked up from the same root.
  return directories_.contains(NormalPath(path)) ? 0 : kPathNotFound;
}

int CrashFileSystem::DosError(int error, FileOperation, const std::string&) { return error; }

}  // namespace zolt::testing
