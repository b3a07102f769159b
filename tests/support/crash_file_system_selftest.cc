// The crash tests' file system keeps what a disk would keep, and no more.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "crash_file_system.h"

namespace zolt::testing {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

constexpr int kDied = 160;  // what the calls of a dead process return

// A file's bytes survive a crash as they were at its last Sync.
TEST(CrashFileSystemTest, OnlySyncedBytesSurvive) {
  struct Case {
    const char* name;
    std::function<void(CrashFileSystem&, FileHandle)> steps;
    std::string after;
  };
  std::size_t put = 0;
  const Case cases[] = {
      {"write", [&](CrashFileSystem& files, FileHandle h) { files.WriteAt(h, 3, Bytes("new"), put); }, "old"},
      {"write, sync",
       [&](CrashFileSystem& files, FileHandle h) {
         files.WriteAt(h, 3, Bytes("new"), put);
         files.Sync(h);
       },
       "oldnew"},
      {"write, sync, write",
       [&](CrashFileSystem& files, FileHandle h) {
         files.WriteAt(h, 3, Bytes("new"), put);
         files.Sync(h);
         files.WriteAt(h, 6, Bytes("er"), put);
       },
       "oldnew"},
      {"truncate",
       [&](CrashFileSystem& files, FileHandle h) {
         files.Truncate(h, 1);
         files.Close(h);
       },
       "old"},
      {"truncate, sync",
       [&](CrashFileSystem& files, FileHandle h) {
         files.Truncate(h, 1);
         files.Sync(h);
       },
       "o"},
  };
  for (const Case& c : cases) {
    CrashFileSystem files;
    files.AddFile("HIST/ZOLT.HST", "old");
    FileHandle handle = -1;
    ASSERT_EQ(files.OpenUpdate("HIST/ZOLT.HST", false, handle), 0);
    c.steps(files, handle);
    files.Crash();
    EXPECT_EQ(files.Bytes("HIST/ZOLT.HST"), c.after) << c.name;
  }
}

// A new name, a rename or a removal survives only once its own directory is
// synced; syncing the file's bytes is not enough.
TEST(CrashFileSystemTest, NamesSurviveOnlyOnceTheirDirectoryIsSynced) {
  const auto create = [](std::string path) {
    return [path](CrashFileSystem& files) {
      FileHandle handle = -1;
      std::size_t put = 0;
      ASSERT_EQ(files.OpenUpdate(path, true, handle), 0);
      files.WriteAt(handle, 0, Bytes("new"), put);
      files.Sync(handle);
      files.Close(handle);
    };
  };
  const auto replace = [](std::string path) {
    return [path](CrashFileSystem& files) {
      std::string temp;
      FileHandle handle = -1;
      std::size_t put = 0;
      ASSERT_EQ(files.CreateBeside(path, temp, handle), 0);
      files.Write(handle, Bytes("new"), put);
      files.Sync(handle);
      files.Close(handle);
      ASSERT_EQ(files.Rename(temp, path), 0);
    };
  };
  const auto remove = [](std::string path) {
    return [path](CrashFileSystem& files) { ASSERT_EQ(files.Remove(path), 0); };
  };
  struct Case {
    const char* file;
    std::function<void(CrashFileSystem&)> change;
    const char* synced;                // the directory synced after the change; nullptr: none
    std::optional<std::string> after;  // the file's bytes after the crash; nullopt: no file
  };
  const Case cases[] = {
      {"NEW.LCK", create("NEW.LCK"), nullptr, std::nullopt},
      {"NEW.LCK", create("NEW.LCK"), "", "new"},
      {"HIST/NEW.LCK", create("HIST/NEW.LCK"), "", std::nullopt},
      {"HIST/NEW.LCK", create("HIST/NEW.LCK"), "HIST", "new"},
      {"ZOLT.HST", replace("ZOLT.HST"), nullptr, "old"},
      {"ZOLT.HST", replace("ZOLT.HST"), "", "new"},
      {"HIST/ZOLT.HST", replace("HIST/ZOLT.HST"), "", "old"},
      {"HIST/ZOLT.HST", replace("HIST/ZOLT.HST"), "HIST/", "new"},
      {"ZOLT.HST", remove("ZOLT.HST"), nullptr, "old"},
      {"ZOLT.HST", remove("ZOLT.HST"), "", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.file) + ", synced: " + (c.synced != nullptr ? c.synced : "none");
    CrashFileSystem files;
    files.AddFile("ZOLT.HST", "old");
    files.AddFile("HIST/ZOLT.HST", "old");
    c.change(files);
    if (c.synced != nullptr) {
      ASSERT_EQ(files.SyncDirectory(c.synced), 0) << what;
    }
    files.Crash();
    EXPECT_EQ(files.HasFile(c.file), c.after.has_value()) << what;
    EXPECT_EQ(files.Bytes(c.file), c.after.value_or("")) << what;
    // The temporary file of a replacement leaves no name behind, synced or not.
    for (const std::string& path : files.FilePaths()) EXPECT_FALSE(path.ends_with(".new")) << what << ": " << path;
  }
}

// A crash ends the process: its handles are gone and its locks free.
TEST(CrashFileSystemTest, ACrashClosesEveryHandleAndLetsGoOfTheLocks) {
  CrashFileSystem files;
  files.AddFile("ZOLT.LCK", "");
  FileHandle held = -1;
  FileHandle other = -1;
  bool taken = false;
  ASSERT_EQ(files.OpenUpdate("ZOLT.LCK", false, held), 0);
  ASSERT_EQ(files.OpenUpdate("ZOLT.LCK", false, other), 0);
  ASSERT_EQ(files.TryLock(held, taken), 0);
  EXPECT_TRUE(taken);
  ASSERT_EQ(files.TryLock(other, taken), 0);
  EXPECT_FALSE(taken);
  files.Crash();
  EXPECT_EQ(files.openHandles(), 0u);
  EXPECT_EQ(files.TryLock(held, taken), CrashFileSystem::kInvalidHandle);
  FileHandle next = -1;
  ASSERT_EQ(files.OpenUpdate("ZOLT.LCK", false, next), 0);
  ASSERT_EQ(files.TryLock(next, taken), 0);
  EXPECT_TRUE(taken);
}

// The replacement of a file, stopped at each of its five changes in turn:
// CreateBeside, Write, Sync, Rename, SyncDirectory. Until the directory is
// synced a crash leaves the old file; the sixth run comes to its end.
TEST(CrashFileSystemTest, FailFromStopsTheProcessAtItsNthChange) {
  for (int n = 1;; ++n) {
    ASSERT_LE(n, 6) << "the replacement never came to its end";
    CrashFileSystem files;
    files.AddFile("ZOLT.HST", "old");
    files.FailFrom(n, kDied);
    std::string temp;
    FileHandle handle = -1;
    std::size_t put = 0;
    int error = files.CreateBeside("ZOLT.HST", temp, handle);
    if (error == 0) error = files.Write(handle, Bytes("new"), put);
    if (error == 0) error = files.Sync(handle);
    // Not a change: only a dead process fails it.
    if (error == 0) error = files.Close(handle);
    if (error == 0) error = files.Rename(temp, "ZOLT.HST");
    if (error == 0) error = files.SyncDirectory("");
    FileInfo info;
    if (n <= 5) {
      EXPECT_EQ(error, kDied) << n;
      EXPECT_EQ(files.mutatingCalls(), n);
      EXPECT_EQ(files.GetPathInfo("ZOLT.HST", info), kDied) << "a dead process reads nothing either";
      files.Crash();
      EXPECT_EQ(files.Bytes("ZOLT.HST"), "old") << n;
      EXPECT_EQ(files.GetPathInfo("ZOLT.HST", info), 0) << "the machine is back";
      continue;
    }
    EXPECT_EQ(error, 0);
    EXPECT_EQ(files.mutatingCalls(), 5);
    files.Crash();
    EXPECT_EQ(files.Bytes("ZOLT.HST"), "new");
    break;
  }
}

// The stamp of a change moves on with every change of the file's bytes and
// comes back with them after a crash.
TEST(CrashFileSystemTest, ModifiedFollowsTheBytes) {
  CrashFileSystem files;
  files.AddFile("ZOLT.HST", "old");
  FileInfo before;
  ASSERT_EQ(files.GetPathInfo("ZOLT.HST", before), 0);
  FileHandle handle = -1;
  std::size_t put = 0;
  ASSERT_EQ(files.OpenUpdate("ZOLT.HST", false, handle), 0);
  files.WriteAt(handle, 3, Bytes("new"), put);
  FileInfo after;
  ASSERT_EQ(files.GetHandleInfo(handle, after), 0);
  EXPECT_GT(after.modified, before.modified);
  EXPECT_EQ(after.identity, before.identity);
  files.Crash();
  ASSERT_EQ(files.GetPathInfo("ZOLT.HST", after), 0);
  EXPECT_EQ(after.modified, before.modified);
}

}  // namespace
}  // namespace zolt::testing
