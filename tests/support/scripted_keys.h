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
  // `onTake`, when given, runs as each key is taken (to see what was sent
  // before the key came).
  explicit ScriptedKeys(std::string keys, std::function<void()> onTake = {})
      : keys_(std::move(keys)), onTake_(std::move(onTake)) {}
  bool Poll() override { return true; }  // a key waits, or the script has ended
  void Wait() override {}
  std::uint8_t Next() override {
    if (onTake_) onTake_();
    if (next_ >= keys_.size()) throw InputEnded{};
    return static_cast<std::uint8_t>(keys_[next_++]);
  }

 private:
  std::string keys_;
  std::size_t next_ = 0;
  std::function<void()> onTake_;
};

}  // namespace zolt::testing
