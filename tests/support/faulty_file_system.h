// FaultyFileSystem: the real file system, with the n-th call of a kind made
// to fail with a chosen error code, and a log of the calls made.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/run_end.h"
#include "files/file_system.h"

namespace zolt::testing {

// Each override passes through Fault first, which logs and counts the call and says whether it is
// to fail, and only then forwards to the real file system. An injected error returns before the
// real call, so the disk is untouched and output arguments such as `got`, `put` and `handle` keep
// what the caller had in them. Close is the one override that does its work even when told to
// fail.
class FaultyFileSystem : public ForwardingFileSystem {
 public:
  enum class Call {
    kOpenRead,
    kRead,
    kGetHandleInfo,
    kGetPathInfo,
    kCreateBeside,
    kWrite,
    kSync,
    kClose,
    kRename,
    kRemove,
    kList,
    kCurrentDirectory,
    kEnterDirectory,
    kResolve,
    kOpenUpdate,
    kWriteAt,
    kTruncate,
    kTryLock,
    kSyncDirectory,  // the last: kCallKinds counts from it
  };
  // The enumerators number themselves from 0, so kSyncDirectory is 18 and there are 19 slots. A
  // kind added after it would index past the end of slots_; new kinds go before it.
  static constexpr std::size_t kCallKinds = static_cast<std::size_t>(Call::kSyncDirectory) + 1;

  explicit FaultyFileSystem(FileSystem& real = SystemFileSystem()) : ForwardingFileSystem(real) {}

  // The n-th call of `call` from now on (1 = the next one) returns `error`
  // instead of doing its work. A failing Close still releases the handle,
  // as close does on POSIX.
  void FailNth(Call call, int n, int error) {
    Slot& slot = slots_[static_cast<std::size_t>(call)];
    // The target is stored as an absolute count: after 3 calls of a kind, n = 1 sets failAt to 4,
    // which the next call reaches. n has to be 1 or more, as a smaller one names a count already
    // passed and never fires. There is one slot for each kind, so a second FailNth for the same
    // kind replaces the first.
    slot.failAt = slot.count + n;
    slot.error = error;
  }

  // Every CreateBeside for a target whose path ends in `ending` from now on
  // returns `error`.
  void FailCreatingBeside(std::string ending, int error) {
    // Unlike FailNth this stays in force for every later match. A new ending replaces the old one,
    // and an empty ending turns the rule off.
    failBeside_ = std::move(ending);
    failBesideError_ = error;
  }

  // Every call made, in order.
  const std::vector<Call>& calls() const { return calls_; }
  // Handles opened (OpenRead, OpenUpdate, CreateBeside) and not closed yet.
  int openHandles() const { return openHandles_; }

  int OpenRead(const std::string& path, FileHandle& handle) override {
    if (const int error = Fault(Call::kOpenRead)) return error;
    return Opened(ForwardingFileSystem::OpenRead(path, handle));
  }
  int Read(FileHandle handle, std::span<std::uint8_t> into, std::size_t& got) override {
    if (const int error = Fault(Call::kRead)) return error;
    return ForwardingFileSystem::Read(handle, into, got);
  }
  int GetHandleInfo(FileHandle handle, FileInfo& info) override {
    if (const int error = Fault(Call::kGetHandleInfo)) return error;
    return ForwardingFileSystem::GetHandleInfo(handle, info);
  }
  int GetPathInfo(const std::string& path, FileInfo& info) override {
    if (const int error = Fault(Call::kGetPathInfo)) return error;
    return ForwardingFileSystem::GetPathInfo(path, info);
  }
  int Resolve(const std::string& path, std::string& resolved) override {
    if (const int error = Fault(Call::kResolve)) return error;
    return ForwardingFileSystem::Resolve(path, resolved);
  }
  int CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) override {
    if (const int error = Fault(Call::kCreateBeside)) return error;
    // This comes after Fault, so a call refused here is still logged and counted, and an error
    // armed with FailNth wins over this one. The target is compared as the caller wrote it: the
    // ending "TOPTEN.asc" matches "BULL/TOPTEN.asc".
    if (!failBeside_.empty() && target.ends_with(failBeside_)) return failBesideError_;
    return Opened(ForwardingFileSystem::CreateBeside(target, tempPath, handle));
  }
  int Write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& put) override {
    if (const int error = Fault(Call::kWrite)) return error;
    return ForwardingFileSystem::Write(handle, bytes, put);
  }
  int OpenUpdate(const std::string& path, bool create, FileHandle& handle) override {
    if (const int error = Fault(Call::kOpenUpdate)) return error;
    return Opened(ForwardingFileSystem::OpenUpdate(path, create, handle));
  }
  int WriteAt(FileHandle handle, std::uint64_t offset, std::span<const std::uint8_t> bytes, std::size_t& put) override {
    if (const int error = Fault(Call::kWriteAt)) return error;
    return ForwardingFileSystem::WriteAt(handle, offset, bytes, put);
  }
  int Truncate(FileHandle handle, std::uint64_t size) override {
    if (const int error = Fault(Call::kTruncate)) return error;
    return ForwardingFileSystem::Truncate(handle, size);
  }
  int TryLock(FileHandle handle, bool& taken) override {
    if (const int error = Fault(Call::kTryLock)) return error;
    return ForwardingFileSystem::TryLock(handle, taken);
  }
  int SyncDirectory(const std::string& path) override {
    if (const int error = Fault(Call::kSyncDirectory)) return error;
    return ForwardingFileSystem::SyncDirectory(path);
  }
  int Sync(FileHandle handle) override {
    if (const int error = Fault(Call::kSync)) return error;
    return ForwardingFileSystem::Sync(handle);
  }
  int Close(FileHandle handle) override {
    // The fault is only noted here and not returned at once, because the real handle has to be
    // closed either way or it would leak.
    const int error = Fault(Call::kClose);
    const int real = ForwardingFileSystem::Close(handle);
    // The count drops whatever the real close returns, so openHandles() is meaningful only while
    // each opened handle is closed exactly once.
    --openHandles_;
    // The injected error hides the real one when both are set.
    return error != 0 ? error : real;
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (const int error = Fault(Call::kRename)) return error;
    return ForwardingFileSystem::Rename(from, to);
  }
  int Remove(const std::string& path) override {
    if (const int error = Fault(Call::kRemove)) return error;
    return ForwardingFileSystem::Remove(path);
  }
  int List(const std::string& directory, std::vector<std::string>& names) override {
    if (const int error = Fault(Call::kList)) return error;
    return ForwardingFileSystem::List(directory, names);
  }
  int CurrentDirectory(std::string& path) override {
    if (const int error = Fault(Call::kCurrentDirectory)) return error;
    return ForwardingFileSystem::CurrentDirectory(path);
  }
  int EnterDirectory(const std::string& path) override {
    if (const int error = Fault(Call::kEnterDirectory)) return error;
    return ForwardingFileSystem::EnterDirectory(path);
  }

 private:
  // The state of one kind of call: `count` runs from construction and is never reset, and `failAt`
  // is compared with it.
  struct Slot {
    int count = 0;
    int failAt = 0;  // 0: never
    int error = 0;
  };

  std::string failBeside_;
  int failBesideError_ = 0;

  // Passes the result of an opening call through and counts the handle only on success, since a
  // failed open leaves nothing to close.
  int Opened(int error) {
    if (error == 0) ++openHandles_;
    return error;
  }

  // Logs the call before deciding, so calls() shows the failed calls as well as those that went
  // through.
  int Fault(Call call) {
    calls_.push_back(call);
    Slot& slot = slots_[static_cast<std::size_t>(call)];
    ++slot.count;
    // The test is for equality, so an armed error fires once: with failAt 4 the fourth call fails
    // and the fifth goes through.
    return slot.failAt != 0 && slot.count == slot.failAt ? slot.error : 0;
  }

  std::array<Slot, kCallKinds> slots_{};
  std::vector<Call> calls_;
  int openHandles_ = 0;
};

// The DOS number of the FatalError that `action` ends with; 0 when it ends
// without one.
inline int FatalCode(const std::function<void()>& action) {
  // Only FatalError is caught; another exception passes on to the test. A FatalError whose code is
  // 0 cannot be told from a normal end.
  try {
    action();
  } catch (const FatalError& error) {
    return error.code;
  }
  return 0;
}

}  // namespace zolt::testing
