// Paths walked with every link held to the protected links' rule, and the
// identity a run by root takes from the board's main directory.
#include "posix/guarded_paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "board_builder.h"
#include "posix/identity.h"
#include "posix/posix_file_system.h"

namespace zolt {
namespace {

using testing::CurrentDir;
using testing::ScratchDir;
using testing::WriteBytes;

constexpr uid_t kOtherUser = 4321;  // no account needed: only the number is given

// One read of at most 64 bytes is enough for the four-byte test file; a failed read gives an empty
// string, which cannot equal "data".
std::string ReadAll(int fd) {
  std::string text(64, '\0');
  const ssize_t got = ::read(fd, text.data(), text.size());
  text.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return text;
}

TEST(GuardedPathsTest, LinksOfThisUserAndRootAreFollowedAtEveryComponent) {
  const ScratchDir dir;
  const CurrentDir here(dir.path());
  std::filesystem::create_directories("real/sub");
  WriteBytes("real/f", "data");
  WriteBytes("plain", "");
  std::filesystem::create_directory_symlink("real", "mine");
  std::filesystem::create_directory_symlink(dir.path() / "real", "absolute");
  // Two links behind one component: "chain" leads to "mine", which leads to "real".
  std::filesystem::create_directory_symlink("mine", "chain");
  std::filesystem::create_symlink("loop", "loop");
  // The target is relative to the directory holding the link, so this reaches "real/f"; no "f"
  // exists in the scratch directory itself.
  std::filesystem::create_symlink("f", "real/last");
  std::filesystem::create_directory_symlink("real", "theirs");
  std::filesystem::create_symlink("f", "real/theirs_last");
  const bool root = ::geteuid() == 0;
  if (root) {
    // lchown changes the link itself; chown would go through it and give away "real" instead,
    // leaving the link with its old owner.
    ASSERT_EQ(::lchown("theirs", kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::lchown("real/theirs_last", kOtherUser, kOtherUser), 0);
  }
  const struct {
    const char* path;
    int flags;
    int error;  // 0: the file reads "data"
    // These rows need a link owned by someone else, which only root can set up; the other rows run
    // for any user.
    bool rootOnly;
  } cases[] = {
      {"real/f", O_RDONLY, 0, false},
      {"mine/f", O_RDONLY, 0, false},
      {"absolute/f", O_RDONLY, 0, false},
      {"chain/sub/../f", O_RDONLY, 0, false},  // ".." leaves the directory the links led to
      {"./mine//f", O_RDONLY, 0, false},
      {"real/last", O_RDONLY, 0, false},
      {"real/last", O_RDONLY | O_NOFOLLOW, ELOOP, false},
      {"loop/f", O_RDONLY, ELOOP, false},
      {"missing/f", O_RDONLY, ENOENT, false},
      {"plain/f", O_RDONLY, ENOTDIR, false},
      {"theirs/f", O_RDONLY, EPERM, true},
      {"real/theirs_last", O_RDONLY, EPERM, true},
  };
  for (const auto& c : cases) {
    if (c.rootOnly && !root) continue;
    SCOPED_TRACE(c.path);
    int fd = -1;
    EXPECT_EQ(OpenGuarded(c.path, c.flags | O_CLOEXEC, 0, fd), c.error);
    if (c.error == 0 && fd >= 0) {
      EXPECT_EQ(ReadAll(fd), "data");
      ::close(fd);
    }
  }
  // A file to be made is named in its directory, reached through the links.
  GuardedPlace place;
  ASSERT_EQ(ReachGuarded("chain/new", true, place), 0);
  EXPECT_EQ(place.name(), "new");
  // "mine" is a link, so a followed last component would give the name "real". The same place is
  // passed again while it still holds the previous walk's directory.
  ASSERT_EQ(ReachGuarded("mine", false, place), 0);  // the last component left as it is
  EXPECT_EQ(place.name(), "mine");
}

// Runs `check` in a child process (an identity taken is the process's for
// good) and gives its exit status: 0 when every check held.
int InChild(const std::function<int()>& check) {
  // The child leaves through _exit, so it runs none of the test program's exit handlers. Its
  // checks return distinct codes because gtest failures recorded there would not reach the parent.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(check());
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal gives a nonzero result too: SIGABRT (6) becomes 134, apart from the
  // codes 10 to 16 of the checks.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(BoardOwnerTest, RootInAnotherUsersMainDirectoryBecomesThatUserForGood) {
  if (::geteuid() != 0) GTEST_SKIP() << "not root";
  const ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "board");
  WriteBytes(dir.path() / "board/secret", "root's");
  ASSERT_EQ(::chmod((dir.path() / "board/secret").c_str(), 0600), 0);
  // Only the directory changes owner; "secret" stays root's with mode 0600. The group number
  // differs from the user number, so mixing up the two would show.
  ASSERT_EQ(::chown((dir.path() / "board").c_str(), kOtherUser, kOtherUser + 1), 0);
  const int status = InChild([&] {
    // Must come before KeepToBoardOwner, which takes the owner from a stat of ".".
    if (::chdir((dir.path() / "board").c_str()) != 0) return 10;
    PosixFileSystem files;
    BoardOwner owner;
    if (files.KeepToBoardOwner(owner) != 0 || !owner.switched || owner.guarded) return 11;
    if (owner.who != "uid 4321, gid 4322") return 12;
    uid_t ids[3] = {};
    gid_t groups[3] = {};
    ::getresuid(&ids[0], &ids[1], &ids[2]);
    ::getresgid(&groups[0], &groups[1], &groups[2]);
    // Real, effective and saved must all have changed: a saved id of 0 would let the process
    // return to root.
    for (int i = 0; i < 3; ++i) {
      if (ids[i] != kOtherUser || groups[i] != kOtherUser + 1) return 13;
    }
    if (::getgroups(0, nullptr) != 0) return 14;
    if (::setuid(0) == 0 || ::seteuid(0) == 0) return 15;
    FileHandle handle = 0;
    // The relative name starts from the directory already entered, which now belongs to this user,
    // so the refusal comes from the file's own mode.
    if (files.OpenRead("secret", handle) != EACCES) return 16;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

TEST(BoardOwnerTest, RootInItsOwnMainDirectoryStaysRootAndWalksEveryPath) {
  if (::geteuid() != 0) GTEST_SKIP() << "not root";
  const ScratchDir dir;
  WriteBytes(dir.path() / "f", "data");
  std::filesystem::create_directory_symlink(dir.path(), dir.path() / "theirs");
  ASSERT_EQ(::lchown((dir.path() / "theirs").c_str(), kOtherUser, kOtherUser), 0);
  const int status = InChild([&] {
    if (::chdir(dir.path().c_str()) != 0) return 10;
    PosixFileSystem files;
    FileHandle handle = 0;
    if (files.OpenRead("theirs/f", handle) != 0) return 11;  // not yet guarded: the kernel follows it
    files.Close(handle);
    BoardOwner owner;
    if (files.KeepToBoardOwner(owner) != 0 || owner.switched || !owner.guarded || ::geteuid() != 0) return 12;
    // The link leads back to this same directory and "f" is root's, yet the walk refuses: the
    // link's owner decides, not its destination.
    if (files.OpenRead("theirs/f", handle) != EPERM) return 13;
    FileInfo info;
    if (files.GetPathInfo("theirs/f", info) != EPERM || files.Remove("theirs/f") != EPERM) return 14;
    // Also shows that the refused Remove left the file in place.
    if (files.OpenRead("f", handle) != 0) return 15;
    files.Close(handle);
    return 0;
  });
  EXPECT_EQ(status, 0);
}

TEST(BoardOwnerTest, OthersRunsAreLeftAsTheyAre) {
  if (::geteuid() != 0) GTEST_SKIP() << "not root";
  const ScratchDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const int status = InChild([&] {
    // The group goes first, since setgid to a new group is refused once the user is no longer
    // root.
    if (::chdir(dir.path().c_str()) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) return 10;
    PosixFileSystem files;
    BoardOwner owner;
    // The directory is root's, so a run by root would be guarded here; the effective user is
    // tested first and ends the call with both flags false.
    if (files.KeepToBoardOwner(owner) != 0 || owner.switched || owner.guarded) return 11;
    return ::getuid() == kOtherUser ? 0 : 12;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace zolt
