/*
 * Runs HandleKeyInput on a real anonymous pipe, with the test writing to one end and the input
 * reading the other. Everything happens on one thread and Next blocks on an empty open pipe, so
 * bytes have to be sent, or the write end closed, before a key is taken.
 */
#include "windows/handle_key_input.h"

#include <gtest/gtest.h>

#include <string_view>

#include "core/run_end.h"

namespace zolt {
namespace {

class HandleKeyInputTest : public ::testing::Test {
 protected:
  HandleKeyInputTest() { ::CreatePipe(&read_, &write_, nullptr, 0); }
  ~HandleKeyInputTest() override {
    CloseWriteEnd();
    ::CloseHandle(read_);
  }
  void Send(std::string_view bytes) {
    DWORD wrote = 0;
    ::WriteFile(write_, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
  }
  void CloseWriteEnd() {
    // A test may have closed this end already to signal the end of input; the null check keeps the
    // destructor from closing it twice.
    if (write_ != nullptr) ::CloseHandle(write_);
    write_ = nullptr;
  }

  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
};

TEST_F(HandleKeyInputTest, LineEndsAreEnterKeysEvenSplitAcrossReads) {
  HandleKeyInput keys(read_);
  Send("A\r");
  EXPECT_EQ(keys.Next(), 'A');
  EXPECT_EQ(keys.Next(), 13);
  Send("\nB\n\r\n");  // the LF that ends the CR LF, then LF, then CR LF
  EXPECT_EQ(keys.Next(), 'B');
  EXPECT_EQ(keys.Next(), 13);
  EXPECT_EQ(keys.Next(), 13);
  CloseWriteEnd();
  EXPECT_THROW(keys.Next(), InputEnded);
}

TEST_F(HandleKeyInputTest, AnEmptyPipeIsPolledWithoutWaiting) {
  HandleKeyInput keys(read_);
  EXPECT_FALSE(keys.Poll());
  Send("Y");
  EXPECT_TRUE(keys.Poll());
  EXPECT_EQ(keys.Next(), 'Y');
  EXPECT_FALSE(keys.Poll());
  CloseWriteEnd();
  EXPECT_TRUE(keys.Poll());  // the end is there to be reported
  EXPECT_THROW(keys.Next(), InputEnded);
}

}  // namespace
}  // namespace zolt
