// ScriptedKeys: a KeyInput that hands out a fixed string of keystrokes, then
// reports the end of the input.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "core/run_end.h"
#include "terminal/key_input.h"

namespace zolt::testing {

class ScriptedKeys : public KeyInput {
 public:
  // `onPoll`, when given, runs at every Poll (to see what was sent before a key wait).
  explicit ScriptedKeys(std::string keys, std::function<void()> onPoll = {})
      : keys_(std::move(keys)), onPoll_(std::move(onPoll)) {}
  bool Poll() override {
    if (onPoll_) onPoll_();
    return true;  // a key waits, or the script has ended
  }
  void Wait() override {}
  std::uint8_t Next() override {
    if (next_ >= keys_.size()) throw InputEnded{};
    return static_cast<std::uint8_t>(keys_[next_++]);
  }

 private:
  std::string keys_;
  std::size_t next_ = 0;
  std::function<void()> onPoll_;
};

}  // namespace zolt::testing
