#include "posix/stream_key_input.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>

#include "app/run.h"
#include "console/break_signal.h"
#include "core/run_end.h"
#include "files/file_system.h"
#include "posix/signals.h"
#include "posix_pipe.h"
#include "terminal/plain_console.h"
#include "test_streams.h"

namespace zolt {
namespace {

using testing::MemoryStream;
using testing::Pipe;

class StreamKeyInputTest : public ::testing::Test {
 protected:
  // Runs `draw` on a plain console reading keys from the pipe, and gives
  // everything it wrote.
  template <typename Draw>
  std::string Output(Draw draw) {
    MemoryStream out;
    {
      PlainConsole console(out.file(), std::make_unique<StreamKeyInput>(keys_.readEnd()), false);
      draw(console);
    }
    return out.Text();
  }

  Pipe keys_;
};

TEST_F(StreamKeyInputTest, StreamKeysTurnEveryLineEndIntoOneEnter) {
  keys_.Send("a\r\nb\rc\n\n");
  StreamKeyInput input(keys_.readEnd());
  std::string got;
  for (int i = 0; i < 7; ++i) got.push_back(static_cast<char>(input.Next()));
  EXPECT_EQ(got, "a\rb\rc\r\r");
  keys_.CloseWriteEnd();
  EXPECT_THROW(input.Next(), InputEnded);
}

TEST_F(StreamKeyInputTest, StreamKeysJoinACrLfSplitAcrossReads) {
  StreamKeyInput input(keys_.readEnd());
  keys_.Send("x\r");
  EXPECT_EQ(input.Next(), 'x');
  EXPECT_EQ(input.Next(), key::kEnter);
  EXPECT_FALSE(input.Poll());  // nothing waits, and the input has not ended
  keys_.Send("\ny");
  EXPECT_EQ(input.Next(), 'y');
  keys_.CloseWriteEnd();
  EXPECT_TRUE(input.Poll());  // so that the read can report the end
  EXPECT_THROW(input.Next(), InputEnded);
}

// Ctrl-C arrives as SIGINT; the run ends at the next console operation with
// "^C" and a line end, and status 255.
TEST_F(StreamKeyInputTest, CtrlCEndsTheRunWithCaretCAnd255) {
  InstallSignalHandlers();
  std::raise(SIGINT);
  int status = -1;
  const std::string out = Output([&](Console& console) { status = Main({}, console, SystemFileSystem()); });
  EXPECT_EQ(status, kExitBreak);
  EXPECT_EQ(out, "^C\n");
}

TEST_F(StreamKeyInputTest, CtrlCEndsAKeyWaitThatBlocks) {
  InstallSignalHandlers();
  const pthread_t waiting = pthread_self();
  std::thread breaker([waiting] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pthread_kill(waiting, SIGINT);
  });
  EXPECT_THROW(Output([](Console& console) { console.ReadKey(); }), BreakStop);
  breaker.join();
}

}  // namespace
}  // namespace zolt
