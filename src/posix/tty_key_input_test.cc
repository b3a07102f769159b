#include "posix/tty_key_input.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>
#include <thread>

#include "console/break_signal.h"
#include "core/run_end.h"
#include "posix/signals.h"
#include "pseudo_terminal.h"

namespace zolt {
namespace {

using testing::PseudoTerminal;
using testing::SameLineModes;

class TtyKeyInputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tty_.ok()); }
  PseudoTerminal tty_;
};

// The modes change only once a key is wanted (a run that asks nothing never
// touches the terminal), and are as found once the input is gone.
TEST_F(TtyKeyInputTest, RawFromTheFirstKeyWantedAndAsFoundAfterwards) {
  const termios before = tty_.Modes();
  {
    TtyKeyInput input(tty_.slave(), true);
    EXPECT_TRUE(SameLineModes(tty_.Modes(), before));
    EXPECT_FALSE(input.Poll());
    const termios raw = tty_.Modes();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u);  // Ctrl-C still raises SIGINT
    EXPECT_EQ(raw.c_cc[VMIN], 1);
  }
  EXPECT_TRUE(SameLineModes(tty_.Modes(), before));
}

TEST_F(TtyKeyInputTest, TypedKeysComeOneByOneWithoutEcho) {
  TtyKeyInput input(tty_.slave(), true);
  EXPECT_FALSE(input.Poll());  // raw from here on
  tty_.Type("a\x1b[A\xc3\xa9\r");
  std::string keys;
  for (int i = 0; i < 5; ++i) keys.push_back(static_cast<char>(input.Next()));
  EXPECT_EQ(keys, std::string("a\0H\x82\r", 5));
  EXPECT_FALSE(input.Poll());
  EXPECT_EQ(tty_.Shown(), "");  // nothing echoed
}

TEST_F(TtyKeyInputTest, EscWithNothingAfterItIsTheEscKey) {
  TtyKeyInput input(tty_.slave(), true);
  tty_.Type("\x1b");
  EXPECT_EQ(input.Next(), 27);
  tty_.Type("x");
  EXPECT_EQ(input.Next(), 'x');
}

TEST_F(TtyKeyInputTest, HangUpEndsTheInput) {
  TtyKeyInput input(tty_.slave(), true);
  tty_.HangUp();
  EXPECT_TRUE(input.Poll());
  EXPECT_THROW(input.Next(), InputEnded);
}

// The wait gives way to the signal, so that the console can end the run.
TEST_F(TtyKeyInputTest, CtrlCEndsAWaitThatBlocks) {
  InstallSignalHandlers();
  TtyKeyInput input(tty_.slave(), true);
  const pthread_t waiting = pthread_self();
  std::thread breaker([waiting] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pthread_kill(waiting, SIGINT);
  });
  input.Wait();
  breaker.join();
  EXPECT_TRUE(BreakRequested());
  EXPECT_FALSE(input.Poll());
}

}  // namespace
}  // namespace zolt
