#include "posix/signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "board_builder.h"
#include "pseudo_terminal.h"

namespace zolt {
namespace {

using testing::PseudoTerminal;
using testing::SameLineModes;

constexpr std::string_view kRestore = "\x1b[r\x1b[39m\x1b[?25h\x1b[7;1H";

// In a child: the handlers installed, the terminal in raw mode and the
// restore bytes registered, as a run on a terminal has them.
void PrepareChild(const PseudoTerminal& tty) {
  ::setpgid(0, 0);  // a group of its own, so that a stop is not discarded
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  InstallSignalHandlers();
  const termios original = tty.Modes();
  termios raw = original;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  SetTerminalModes(tty.slave(), original, raw);
  UseRawModes();
  SetScreenRestore(tty.slave(), kRestore);
}

class EndingSignalTest : public ::testing::TestWithParam<int> {};

// The temporary file being written goes; one that is no longer the
// program's (renamed into place) stays.
TEST_P(EndingSignalTest, PutsTheTerminalBackRemovesTheTemporaryFileAndDiesOfTheSignal) {
  const int signal = GetParam();
  PseudoTerminal tty;
  ASSERT_TRUE(tty.ok());
  const termios before = tty.Modes();
  testing::ScratchDir dir;
  const std::string temporary = (dir / ".TOPTEN.asc.zolt-1-abcdef").string();
  const std::string kept = (dir / "TOPTEN.asc").string();
  testing::WriteBytes(temporary, "partial");
  testing::WriteBytes(kept, "complete");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PrepareChild(tty);
    RemoveOnEnd(temporary);
    RemoveOnEnd(kept);
    KeepOnEnd(kept);
    std::raise(signal);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), signal);
  EXPECT_TRUE(SameLineModes(tty.Modes(), before));
  EXPECT_EQ(tty.Shown(), kRestore);
  EXPECT_FALSE(std::filesystem::exists(temporary));
  EXPECT_TRUE(std::filesystem::exists(kept));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGALRM, SIGUSR1, SIGXCPU),
                         [](const auto& instance) { return std::string(sigabbrev_np(instance.param)); });

TEST(StopSignalTest, StopPutsTheTerminalBackAndContinueTakesItAgain) {
  PseudoTerminal tty;
  ASSERT_TRUE(tty.ok());
  const termios before = tty.Modes();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PrepareChild(tty);
    std::raise(SIGTSTP);
    // Continued: the raw modes are back, and the console is told to redraw.
    const bool raw = (tty.Modes().c_lflag & ICANON) == 0;
    const bool redraw = TakeContinued() && !TakeContinued();
    ::_exit(raw && redraw ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status)) << "status " << status;
  EXPECT_TRUE(SameLineModes(tty.Modes(), before));
  EXPECT_EQ(tty.Shown(), kRestore);

  ::kill(child, SIGCONT);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Without job control (a process group with no parent in the session, such
// as a program started by a daemon) the kernel drops the stop: the program
// goes on, and must not go on with the terminal in line mode.
TEST(StopSignalTest, AStopThatIsDroppedLeavesTheTerminalRaw) {
  PseudoTerminal tty;
  ASSERT_TRUE(tty.ok());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setsid();  // the group is orphaned
    PrepareChild(tty);
    std::raise(SIGTSTP);
    const bool raw = (tty.Modes().c_lflag & ICANON) == 0;
    ::_exit(raw && TakeContinued() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A thread of the program's own takes no signal, so the handlers run on
// the main thread only; the main thread's own mask is as it was.
TEST(QuietThreadTest, TakesNoSignal) {
  sigset_t before;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);
  bool blocked[3] = {};
  StartQuietThread([&] {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    blocked[0] = sigismember(&mask, SIGINT) == 1;
    blocked[1] = sigismember(&mask, SIGTERM) == 1;
    blocked[2] = sigismember(&mask, SIGCONT) == 1;
  }).join();
  EXPECT_TRUE(blocked[0] && blocked[1] && blocked[2]);
  sigset_t after;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
  EXPECT_EQ(sigismember(&after, SIGINT), sigismember(&before, SIGINT));
  EXPECT_EQ(sigismember(&after, SIGTERM), sigismember(&before, SIGTERM));
}

}  // namespace
}  // namespace zolt
