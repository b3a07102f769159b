#include "windows/windows_file_system.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/dos_errors.h"
#include "windows/wide_text.h"

namespace zolt {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The attributes of an old file that its replacement takes over.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// A storage quota that is used up; MinGW's headers lack its name.
constexpr DWORD kDiskQuotaExceeded = 1295;
// The most one call reads or writes.
constexpr std::size_t kMaxTransfer = std::numeric_limits<DWORD>::max() / 2;

HANDLE Handle(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

int LastError() { return static_cast<int>(::GetLastError()); }

// Codes that mean no directory is there on the way to a name, or that the
// name is none a file can have: the POSIX ENOTDIR, DOS's "path not found".
bool MeansPathNotFound(DWORD error) {
  switch (error) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY: return true;
    default: return false;
  }
}

// Codes that mean nothing is there by that name: a missing file, or a path
// not found (the POSIX ENOENT and ENOTDIR).
bool MeansMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || MeansPathNotFound(error); }

bool IsSeparator(char ch) { return ch == '\\' || ch == '/' || ch == ':'; }

// A name of its own for a new file: six letters and digits that differ
// from call to call and from process to process.
std::string UniqueSuffix() {
  static std::uint64_t state =
      (::GetTickCount64() ^ (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32)) | 1;  // never all zero
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  std::uint64_t bits = state;
  for (int i = 0; i < 6; ++i, bits /= 36) suffix.push_back(kDigits[bits % 36]);
  return suffix;
}

// The byte range that a run's lock on its temporary file covers: far past
// any end the file reaches, so that the lock never stands in a write's way.
constexpr DWORD kLockOffsetLow = 0xFFFFFFFE;
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

// Takes the lock of the file open as `file`, without waiting.
bool TakeLock(HANDLE file) {
  OVERLAPPED where{};
  where.Offset = kLockOffsetLow;
  where.OffsetHigh = kLockOffsetHigh;
  return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where) != 0;
}

// Removes the temporary files of `base` in `dir` that runs which are gone
// left: ".BASE.zolt-" and six letters and digits, whose lock can be taken
// (a live run holds it). A file is marked for deletion while locked.
void RemoveDeadRunsFiles(const std::string& dir, const std::string& base) {
  const std::string stem = "." + base + ".zolt-";
  WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileW(SystemPath(dir + stem + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> candidates;
  do {
    const std::string name = WideToCp437(entry.cFileName);
    const std::string_view rest = std::string_view(name).substr(std::min(name.size(), stem.size()));
    const bool ours = name.size() == stem.size() + 6 && std::all_of(rest.begin(), rest.end(), [](char ch) {
                        return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z');
                      });
    if (ours && (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) candidates.push_back(dir + name);
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  for (const std::string& path : candidates) {
    const HANDLE file = ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ | DELETE, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    if (TakeLock(file)) {
      FILE_DISPOSITION_INFO disposition{};
      disposition.DeleteFile = TRUE;
      ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    }
    ::CloseHandle(file);
  }
}

// A file time (100-nanosecond ticks since 1601) in nanoseconds since 1970,
// held at the ends of what 64 bits hold (the years 1678 and 2262); 0, which
// a file system without the time gives, stays 0.
std::int64_t NanosecondsOf(const FILETIME& time) {
  const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  if (ticks == 0) return 0;
  constexpr std::int64_t kTicksBefore1970 = 116'444'736'000'000'000;
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max() / 100;
  if (ticks > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::numeric_limits<std::int64_t>::max();
  }
  const std::int64_t since1970 = static_cast<std::int64_t>(ticks) - kTicksBefore1970;
  if (since1970 > kMost) return std::numeric_limits<std::int64_t>::max();
  if (since1970 < -kMost) return std::numeric_limits<std::int64_t>::min();
  return since1970 * 100;
}

// The most an offset or a size may be: what the system's signed 64 bits hold.
constexpr std::uint64_t kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max());

// FILE_ID_INFO and its class, FileIdInfo (18), which the headers declare
// for Windows 8 and later only.
constexpr auto kFileIdInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);
struct FileIdInformation {
  ULONGLONG volumeSerialNumber;
  BYTE fileId[16];
};

// The file's 128-bit ID where the system has one (Windows 8 on; ReFS's IDs
// do not fit the older 64 bits), else the volume's serial number and the
// 64-bit file index.
FileIdentity IdentityOf(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& file) {
  FileIdentity identity;
  FileIdInformation id{};
  if (::GetFileInformationByHandleEx(handle, kFileIdInfo, &id, sizeof id)) {
    identity.volume = id.volumeSerialNumber;
    for (int i = 7; i >= 0; --i) {
      identity.low = identity.low << 8 | id.fileId[i];
      identity.high = identity.high << 8 | id.fileId[8 + i];
    }
    if (identity.high != 0 || identity.low != 0) return identity;
  }
  identity.volume = file.dwVolumeSerialNumber;
  identity.high = 0;
  identity.low = (static_cast<std::uint64_t>(file.nFileIndexHigh) << 32) | file.nFileIndexLow;
  return identity;
}

}  // namespace

FileSystem& SystemFileSystem() {
  static WindowsFileSystem files;
  return files;
}

std::wstring SystemPath(const std::string& path) {
  std::wstring wide = Cp437ToWide(path);
  if (wide.empty() || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) return wide;
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return wide;
  full.resize(length);
  if (full.size() < MAX_PATH) return wide;  // the path as it was given, which every Windows takes
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

int WindowsFileSystem::OpenRead(const std::string& path, FileHandle& handle) {
  // A directory opens too (backup semantics), as on POSIX: reading it is what
  // fails, and GetHandleInfo tells it from a file.
  const HANDLE file = ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  handle = reinterpret_cast<FileHandle>(file);
  return 0;
}

int WindowsFileSystem::Read(FileHandle handle, std::span<std::uint8_t> into, std::size_t& got) {
  DWORD read = 0;
  const auto size = static_cast<DWORD>(std::min(into.size(), kMaxTransfer));
  if (!::ReadFile(Handle(handle), into.data(), size, &read, nullptr)) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_HANDLE_EOF && error != ERROR_BROKEN_PIPE) return static_cast<int>(error);
    read = 0;  // the end of the file, or of a pipe whose writer is gone
  }
  got = read;
  return 0;
}

int WindowsFileSystem::ReadAt(FileHandle handle, std::uint64_t offset, std::span<std::uint8_t> into, std::size_t& got) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  const auto size = static_cast<DWORD>(std::min(into.size(), kMaxTransfer));
  if (!::ReadFile(Handle(handle), into.data(), size, &read, &where)) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_HANDLE_EOF) return static_cast<int>(error);
    read = 0;  // at or past the end of the file
  }
  got = read;
  return 0;
}

int WindowsFileSystem::GetHandleInfo(FileHandle handle, FileInfo& info) {
  ::SetLastError(NO_ERROR);
  const DWORD type = ::GetFileType(Handle(handle));
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return LastError();
  info = FileInfo{};
  info.kind = FileKind::kOther;
  if (type != FILE_TYPE_DISK) return 0;
  BY_HANDLE_FILE_INFORMATION file{};
  if (!::GetFileInformationByHandle(Handle(handle), &file)) return LastError();
  info.kind = (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kDirectory : FileKind::kRegular;
  info.size = (static_cast<std::uint64_t>(file.nFileSizeHigh) << 32) | file.nFileSizeLow;
  info.identity = IdentityOf(Handle(handle), file);
  info.modified = NanosecondsOf(file.ftLastWriteTime);
  return 0;
}

bool WindowsFileSystem::StartReader(std::function<void()> read, std::thread& thread) {
  try {
    thread = std::thread(std::move(read));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void WindowsFileSystem::Prefetch(FileHandle handle, std::uint64_t offset, std::uint64_t length) {
  prefetcher_.Add(Handle(handle), offset, length);
}

int WindowsFileSystem::GetPathInfo(const std::string& path, FileInfo& info) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = ::GetLastError();
    if (!MeansMissing(error)) return static_cast<int>(error);
    info = FileInfo{};
    return 0;
  }
  // A device or a reparse point is still an entry of the directory.
  info.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kDirectory
              : (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0  ? FileKind::kOther
                                                                      : FileKind::kRegular;
  info.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  info.modified = NanosecondsOf(data.ftLastWriteTime);
  return 0;
}

int WindowsFileSystem::Identify(const std::string& path, FileIdentity& identity) {
  identity = FileIdentity{};
  // No access asked: only the file's information is read. Directories open too.
  const HANDLE file = ::CreateFileW(SystemPath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return MeansMissing(error) ? 0 : static_cast<int>(error);
  }
  BY_HANDLE_FILE_INFORMATION information{};
  const bool read = ::GetFileInformationByHandle(file, &information) != 0;
  const int error = read ? 0 : LastError();
  if (read) identity = IdentityOf(file, information);
  ::CloseHandle(file);
  return error;
}

int WindowsFileSystem::CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) {
  const auto cut = std::find_if(target.rbegin(), target.rend(), IsSeparator).base();
  const std::string dir(target.begin(), cut);
  const std::string base(cut, target.end());
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (const DWORD old = ::GetFileAttributesW(SystemPath(target).c_str());
      old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY) == 0 && (old & kKeptAttributes) != 0) {
    attributes = old & kKeptAttributes;
  }
  RemoveDeadRunsFiles(dir, base);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = dir + "." + base + ".zolt-" + UniqueSuffix();
    const HANDLE file = ::CreateFileW(SystemPath(candidate).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                      attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return static_cast<int>(error);
      continue;
    }
    // The lock is held through a handle of its own, which stays open once the
    // writing handle is closed, until the file is renamed or removed.
    const HANDLE lock = ::CreateFileW(SystemPath(candidate).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock == INVALID_HANDLE_VALUE) {
      const int error = LastError();
      ::CloseHandle(file);
      ::DeleteFileW(SystemPath(candidate).c_str());
      return error;
    }
    // Another run's clean-up may have taken the new file first: it is
    // deleted then, and another name is tried.
    FILE_STANDARD_INFO standard{};
    if (TakeLock(lock) && ::GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) &&
        !standard.DeletePending) {
      locks_[candidate] = reinterpret_cast<FileHandle>(lock);
      tempPath = candidate;
      handle = reinterpret_cast<FileHandle>(file);
      return 0;
    }
    ::CloseHandle(lock);
    ::CloseHandle(file);
  }
  return ERROR_FILE_EXISTS;
}

int WindowsFileSystem::Write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& put) {
  DWORD written = 0;
  const auto size = static_cast<DWORD>(std::min(bytes.size(), kMaxTransfer));
  if (!::WriteFile(Handle(handle), bytes.data(), size, &written, nullptr)) return LastError();
  put = written;
  return 0;
}

int WindowsFileSystem::OpenUpdate(const std::string& path, bool create, FileHandle& handle) {
  // A directory does not open without backup semantics (ERROR_ACCESS_DENIED);
  // a link opens as itself, to be refused here rather than followed.
  const HANDLE file = ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                    create ? OPEN_ALWAYS : OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  int error = 0;
  BY_HANDLE_FILE_INFORMATION information{};
  // A device (NUL, CON, COM1...), a pipe, a directory or a link is no file to update.
  const bool disk = ::GetFileType(file) == FILE_TYPE_DISK;
  if (disk && !::GetFileInformationByHandle(file, &information)) {
    error = LastError();
  } else if (!disk || (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    error = ERROR_ACCESS_DENIED;
  }
  if (error != 0) {
    ::CloseHandle(file);
    return error;
  }
  handle = reinterpret_cast<FileHandle>(file);
  return 0;
}

int WindowsFileSystem::WriteAt(FileHandle handle, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                               std::size_t& put) {
  // All ones would mean "at the end of the file" to WriteFile.
  if (offset > kMaxOffset) return ERROR_FILE_TOO_LARGE;
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD written = 0;
  const auto size = static_cast<DWORD>(std::min(bytes.size(), kMaxTransfer));
  if (!::WriteFile(Handle(handle), bytes.data(), size, &written, &where)) return LastError();
  put = written;
  return 0;
}

int WindowsFileSystem::Truncate(FileHandle handle, std::uint64_t size) {
  if (size > kMaxOffset) return ERROR_FILE_TOO_LARGE;
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(size);
  if (!::SetFilePointerEx(Handle(handle), end, nullptr, FILE_BEGIN) || !::SetEndOfFile(Handle(handle))) {
    return LastError();
  }
  return 0;
}

int WindowsFileSystem::TryLock(FileHandle handle, bool& taken) {
  if (TakeLock(Handle(handle))) {
    taken = true;
    return 0;
  }
  const DWORD error = ::GetLastError();
  if (error != ERROR_LOCK_VIOLATION) return static_cast<int>(error);
  taken = false;
  return 0;
}

int WindowsFileSystem::SyncDirectory(const std::string&) { return 0; }

int WindowsFileSystem::Sync(FileHandle handle) {
  if (::FlushFileBuffers(Handle(handle))) return 0;
  // A device that cannot flush: nothing more can be done there.
  const DWORD error = ::GetLastError();
  return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ? 0 : static_cast<int>(error);
}

int WindowsFileSystem::Close(FileHandle handle) {
  prefetcher_.Forget(Handle(handle));
  return ::CloseHandle(Handle(handle)) ? 0 : LastError();
}

int WindowsFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::wstring target = SystemPath(to);
  // Windows replaces no read-only file: the old one loses the attribute for
  // the move, and the new one takes it over, as a POSIX rename keeps the
  // old file's mode through the replacement file.
  const DWORD old = ::GetFileAttributesW(target.c_str());
  const bool readOnly = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) ::SetFileAttributesW(target.c_str(), old & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  if (!::MoveFileExW(SystemPath(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const int error = LastError();
    if (readOnly) ::SetFileAttributesW(target.c_str(), old);
    return error;
  }
  if (readOnly) ::SetFileAttributesW(target.c_str(), ::GetFileAttributesW(target.c_str()) | FILE_ATTRIBUTE_READONLY);
  Unlock(from);
  return 0;
}

int WindowsFileSystem::Remove(const std::string& path) {
  // The file goes once its last handle, the lock's among them, is closed.
  const int error = ::DeleteFileW(SystemPath(path).c_str()) ? 0 : LastError();
  Unlock(path);
  return error;
}

void WindowsFileSystem::Unlock(const std::string& tempPath) {
  const auto held = locks_.find(tempPath);
  if (held == locks_.end()) return;
  ::CloseHandle(Handle(held->second));
  locks_.erase(held);
}

int WindowsFileSystem::List(const std::string& directory, std::vector<std::string>& names) {
  const std::string dir = directory.empty() ? std::string(".") : directory;
  const std::string pattern = dir + (IsSeparator(dir.back()) ? "*" : "\\*");
  WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileW(SystemPath(pattern).c_str(), &entry);
  names.clear();
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(error);  // nothing in it
  }
  do {
    const std::wstring_view name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    std::string bytes = WideToCp437(name);
    // A name that code page 437 cannot spell is listed by its short name,
    // which opens the same file.
    if (Cp437ToWide(bytes) != name && entry.cAlternateFileName[0] != L'\0') {
      bytes = WideToCp437(entry.cAlternateFileName);
    }
    names.push_back(std::move(bytes));
  } while (::FindNextFileW(search, &entry));
  const DWORD error = ::GetLastError();
  ::FindClose(search);
  return error == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(error);
}

int WindowsFileSystem::CurrentDirectory(std::string& path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return LastError();
    if (length < buffer.size()) {  // otherwise `length` is the size it needs
      buffer.resize(length);
      path = WideToCp437(buffer);
      return 0;
    }
    buffer.resize(length);
  }
}

// Not the long "\\?\" form: the current directory takes none.
int WindowsFileSystem::EnterDirectory(const std::string& path) {
  return ::SetCurrentDirectoryW(Cp437ToWide(path).c_str()) ? 0 : LastError();
}

int WindowsFileSystem::DosError(int error, FileOperation operation, const std::string&) {
  if (MeansPathNotFound(static_cast<DWORD>(error))) return dos::kPathNotFound;
  switch (static_cast<DWORD>(error)) {
    case ERROR_FILE_NOT_FOUND: return dos::kFileNotFound;
    case ERROR_FILENAME_EXCED_RANGE: return dos::kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return dos::kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED: return dos::kAccessDenied;
    case ERROR_INVALID_HANDLE: return dos::kInvalidHandle;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return dos::kOutOfMemory;
    case ERROR_INVALID_ACCESS:
    case ERROR_INVALID_PARAMETER: return dos::kInvalidAccessCode;
    case ERROR_NOT_SAME_DEVICE: return dos::kNotSameDevice;
    case ERROR_SHARING_VIOLATION: return dos::kSharingViolation;
    case ERROR_LOCK_VIOLATION: return dos::kLockViolation;
    case ERROR_HANDLE_EOF: return dos::kDiskReadError;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case kDiskQuotaExceeded:
    case ERROR_FILE_TOO_LARGE: return dos::kDiskWriteError;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return dos::kFileExists;
    case ERROR_DEV_NOT_EXIST: return dos::kDriveNotReady;
    case ERROR_IO_DEVICE: return DeviceFault(operation);
    default: break;
  }
  // The critical errors of DOS, in the same order: 19 (write-protected) is
  // 150, 21 (drive not ready) 152, 29 to 31 the write and read faults and
  // the general failure, 160 to 162.
  if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE)
    return error - ERROR_WRITE_PROTECT + dos::kWriteProtected;
  return dos::kAccessDenied;
}

}  // namespace zolt
