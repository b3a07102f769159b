// The break flag is the process's, and a test that raises one (or leaves
// breaks shut out, as writing a bulletin does) must not hand it to the next:
// after every test the flag is cleared, as the end of a run clears it.
#include <gtest/gtest.h>

#include "console/break_signal.h"

namespace zolt::testing {
namespace {

class ClearBreakAfterEachTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { ClearBreak(); }
};

// Registered before main runs the tests; the listeners own it.
const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ClearBreakAfterEachTest);
  return true;
}();

}  // namespace
}  // namespace zolt::testing
