// FileSystem: the few system calls of file access, behind one interface so
// that tests can put faults into any of them.
//
// Every call returns 0 or the system's own error code (errno on POSIX);
// DosError turns such a code into the DOS error number that the run reports
// and exits with. Handles are the system's own (a descriptor, a HANDLE).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zolt {

using FileHandle = std::intptr_t;

enum class FileOperation { kOpen, kRead, kWrite, kClose, kReplace };

enum class FileKind { kMissing, kRegular, kDirectory, kOther };

// Which file a handle or path reaches, whatever the way there (links, hard
// links, other spellings of the path, drive mappings): two that reach the
// same file on one machine are equal. All zero where the system does not
// say; such a file equals nothing, itself included.
struct FileIdentity {
  std::uint64_t volume = 0;  // the device, or the volume's serial number
  std::uint64_t high = 0;    // the file's number on it, in up to 128 bits
  std::uint64_t low = 0;
  bool known() const { return volume != 0 || high != 0 || low != 0; }
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What KeepToBoardOwner did, or where it failed.
struct BoardOwner {
  // The process now runs as the main directory's owner, not as root.
  bool switched = false;
  // Every path's links are held to the rule of Resolve, at every component.
  bool guarded = false;
  // The owner, as a report names it ("uid 4321, gid 100"); empty when the
  // system has no such user.
  std::string who;
  // On failure: the step that failed and the system's word for why.
  std::string failure;
};

struct FileInfo {
  FileKind kind = FileKind::kMissing;
  std::uint64_t size = 0;
  FileIdentity identity;  // from GetHandleInfo; GetPathInfo may leave it unknown
  // When the file's bytes last changed, in nanoseconds since 1970-01-01 UTC
  // (as fine as the system keeps it); 0 where the system does not say.
  std::int64_t modified = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file for reading only, without blocking (a FIFO does
  // not wait for a writer) and without locking: the board may have it open.
  // On success `handle` is open and must be closed with Close.
  virtual int OpenRead(const std::string& path, FileHandle& handle) = 0;
  // Reads up to into.size() bytes from the file's position into `into`;
  // `got` says how many, 0 only at the end of the file.
  virtual int Read(FileHandle handle, std::span<std::uint8_t> into, std::size_t& got) = 0;
  // Reads up to into.size() bytes from `offset` of the open file into
  // `into`; `got` says how many, 0 only at or past the end of the file.
  // Where Read goes on afterwards is unspecified.
  virtual int ReadAt(FileHandle handle, std::uint64_t offset, std::span<std::uint8_t> into, std::size_t& got) = 0;
  // Fills `info` with the kind of the open file and its size now.
  virtual int GetHandleInfo(FileHandle handle, FileInfo& info) = 0;
  // A hint that `length` bytes from `offset` of the open file will be read
  // soon, so that the system can start fetching them from the disk; returns
  // at once, and never changes what a read gives. Nothing is reported: a
  // system that cannot take the hint reads as it would have. Systems
  // without such a hint keep this default, which does nothing.
  virtual void Prefetch(FileHandle handle, std::uint64_t offset, std::uint64_t length) {
    (void)handle;
    (void)offset;
    (void)length;
  }
  // Starts `read` on a thread of its own (into `thread`, which the caller
  // joins), from which ReadAt may be called on handles that no other thread
  // reads or closes meanwhile, while the calling thread goes on with every
  // other call. The thread takes none of the signals the program acts on.
  // False, and nothing started, where the file system cannot be used so or
  // no thread can be had; this default, for file systems that keep state
  // of their own, always says so.
  virtual bool StartReader(std::function<void()> read, std::thread& thread) {
    (void)read;
    (void)thread;
    return false;
  }
  // Fills `info` with the kind and size of what `path` names, links
  // followed. A path that does not exist gives 0 and kMissing; any other
  // failure to look it up (a part that is not a directory, no access) is an
  // error.
  virtual int GetPathInfo(const std::string& path, FileInfo& info) = 0;
  // The path of the file that `path` names once symbolic links are followed,
  // so that a replacement goes to the file a link points to and the link
  // stays. A path that names nothing (yet) is its own. A link that another
  // user planted (owned by neither this user nor root) is not followed: an
  // error. Systems without links keep this default: the path itself.
  virtual int Resolve(const std::string& path, std::string& resolved) {
    resolved = path;
    return 0;
  }
  // Fills `identity` for the file or directory that `path` names, links
  // followed; a path that names nothing gives 0 and an unknown identity. Systems
  // that cannot tell files apart keep this default, which identifies none.
  virtual int Identify(const std::string& path, FileIdentity& identity) {
    (void)path;
    identity = FileIdentity{};
    return 0;
  }
  // Creates a new, empty file in the directory of `target`, with a name of
  // its own (returned in `tempPath`), open for writing. It takes the owner,
  // group and permissions an old file at `target` has, as far as the process
  // may give them, without set-user-ID and set-group-ID; or else those of a
  // new file. Temporary files that earlier runs left beside `target` when
  // they died are removed. REQUIRES: `target` is resolved (Resolve).
  virtual int CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) = 0;
  // Writes some of `bytes` at the file's position; `put` says how many (0 on
  // a full disk). The caller writes the rest again.
  virtual int Write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& put) = 0;
  // Opens the regular file `path` for reading and writing as it is, nothing
  // cut, without blocking and without locking; with `create`, a file that is
  // not there is made, empty, with the mode of a new file (0666 less the
  // umask). A symbolic link at `path` is not followed (an error: resolve the
  // path first with Resolve); a directory, FIFO or device there is an error.
  virtual int OpenUpdate(const std::string& path, bool create, FileHandle& handle) = 0;
  // Writes some of `bytes` at `offset` of a file open for update; `put` says
  // how many (0 on a full disk). The caller writes the rest again.
  virtual int WriteAt(FileHandle handle, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                      std::size_t& put) = 0;
  // Makes a file open for update `size` bytes long: cut, or grown with zeros.
  virtual int Truncate(FileHandle handle, std::uint64_t size) = 0;
  // Takes the exclusive lock of the open file without waiting; `taken` says
  // whether it was free. It is held until the handle is closed or the
  // process ends, however it ends. Two handles of one file, even in one
  // process, do not share it. A file system without locks takes every one.
  virtual int TryLock(FileHandle handle, bool& taken) = 0;
  // Puts the entries of the directory `path` ("" for the current one) on the
  // disk as they stand, so that a file created, renamed or removed there
  // stays so after a power cut. A system that cannot, or need not, gives 0.
  virtual int SyncDirectory(const std::string& path) = 0;
  // Puts what was written on the disk; a file system that cannot gives 0.
  virtual int Sync(FileHandle handle) = 0;
  // Closes the handle; it is released even when an error is returned.
  virtual int Close(FileHandle handle) = 0;
  // Puts `from` in place of `to` in one step. Renaming or removing a
  // temporary file from CreateBeside makes it an ordinary file again.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Deletes the file `path`.
  virtual int Remove(const std::string& path) = 0;
  // Fills `names` with the names in a directory, "." and ".." left out, in
  // no set order.
  virtual int List(const std::string& directory, std::vector<std::string>& names) = 0;
  // Fills `path` with the current directory, as an absolute path.
  virtual int CurrentDirectory(std::string& path) = 0;
  // Makes `path` the current directory.
  virtual int EnterDirectory(const std::string& path) = 0;
  // Makes sure that a run by the all-powerful user (root) can read and write
  // nothing that the owner of the current directory, the board's main
  // directory, could not, so that nothing that owner may change (a link, a
  // directory) steers the run. Called once, before any file of the board is
  // opened. A run by any other user is left as it is; so is every run on a
  // system without such a user, which keeps this default. A nonzero return
  // is the system's error code, `owner.failure` saying which step failed:
  // the run must not go on.
  virtual int KeepToBoardOwner(BoardOwner& owner) {
    owner = BoardOwner{};
    return 0;
  }
  // True where the system's own paths are DOS paths (drive letters,
  // backslashes, letter case ignored), so the board's need no translation.
  virtual bool NativeDosPaths() const { return false; }

  // The DOS error number for `error`, met while doing `operation` on `path`.
  virtual int DosError(int error, FileOperation operation, const std::string& path) = 0;
};

// A file system that hands every call to another one. A file system that
// changes a few calls of another derives from this and overrides just those,
// so a call added to FileSystem is added here once and reaches every wrapper.
// All but StartReader: a wrapper's calls need not be safe from two threads,
// so one whose reads are its inner file system's as they stand says so by
// handing StartReader on itself.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  // The file system the calls go to.
  FileSystem& inner() const { return inner_; }

  int OpenRead(const std::string& path, FileHandle& handle) override { return inner_.OpenRead(path, handle); }
  int Read(FileHandle handle, std::span<std::uint8_t> into, std::size_t& got) override {
    return inner_.Read(handle, into, got);
  }
  int ReadAt(FileHandle handle, std::uint64_t offset, std::span<std::uint8_t> into, std::size_t& got) override {
    return inner_.ReadAt(handle, offset, into, got);
  }
  int GetHandleInfo(FileHandle handle, FileInfo& info) override { return inner_.GetHandleInfo(handle, info); }
  void Prefetch(FileHandle handle, std::uint64_t offset, std::uint64_t length) override {
    inner_.Prefetch(handle, offset, length);
  }
  int GetPathInfo(const std::string& path, FileInfo& info) override { return inner_.GetPathInfo(path, info); }
  int Resolve(const std::string& path, std::string& resolved) override { return inner_.Resolve(path, resolved); }
  int Identify(const std::string& path, FileIdentity& identity) override { return inner_.Identify(path, identity); }
  int CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) override {
    return inner_.CreateBeside(target, tempPath, handle);
  }
  int Write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& put) override {
    return inner_.Write(handle, bytes, put);
  }
  int OpenUpdate(const std::string& path, bool create, FileHandle& handle) override {
    return inner_.OpenUpdate(path, create, handle);
  }
  int WriteAt(FileHandle handle, std::uint64_t offset, std::span<const std::uint8_t> bytes, std::size_t& put) override {
    return inner_.WriteAt(handle, offset, bytes, put);
  }
  int Truncate(FileHandle handle, std::uint64_t size) override { return inner_.Truncate(handle, size); }
  int TryLock(FileHandle handle, bool& taken) override { return inner_.TryLock(handle, taken); }
  int SyncDirectory(const std::string& path) override { return inner_.SyncDirectory(path); }
  int Sync(FileHandle handle) override { return inner_.Sync(handle); }
  int Close(FileHandle handle) override { return inner_.Close(handle); }
  int Rename(const std::string& from, const std::string& to) override { return inner_.Rename(from, to); }
  int Remove(const std::string& path) override { return inner_.Remove(path); }
  int List(const std::string& directory, std::vector<std::string>& names) override {
    return inner_.List(directory, names);
  }
  int CurrentDirectory(std::string& path) override { return inner_.CurrentDirectory(path); }
  int EnterDirectory(const std::string& path) override { return inner_.EnterDirectory(path); }
  int KeepToBoardOwner(BoardOwner& owner) override { return inner_.KeepToBoardOwner(owner); }
  bool NativeDosPaths() const override { return inner_.NativeDosPaths(); }
  int DosError(int error, FileOperation operation, const std::string& path) override {
    return inner_.DosError(error, operation, path);
  }

 private:
  FileSystem& inner_;
};

// The file system of the machine the program runs on (the platform layer's).
FileSystem& SystemFileSystem();

// The DOS number of a device that fails during `operation`: a read fault,
// a write fault, or a hardware failure for anything else.
int DeviceFault(FileOperation operation);

// Throws the FatalError for `error`: its DOS number, and "opening PATH" (or
// reading, writing...) as what failed.
[[noreturn]] void FailFile(FileSystem& files, int error, FileOperation operation, const std::string& path);

}  // namespace zolt
