// MemoryPreviewScreen: a preview's screen in memory, with scripted answers
// to its key waits, so that tests can read back what a preview wrote.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "app/preview.h"

namespace zolt::testing {

class MemoryPreviewScreen : public PreviewScreen {
 public:
  // `terminal`: draws pages and waits at pauses; else takes plain text.
  // What is written goes to `written` (not owned), which may outlive the screen.
  MemoryPreviewScreen(std::string& written, bool terminal, bool utf8 = true)
      : written_(written), terminal_(terminal), utf8_(utf8) {}

  // The answers to the key waits, in order; once they run out, the input has ended.
  void AddWaits(const std::vector<KeyWait>& waits) { waits_.insert(waits_.end(), waits.begin(), waits.end()); }

  bool IsTerminal() const override { return terminal_; }
  bool Utf8() const override { return utf8_; }
  void Write(std::string_view bytes) override { written_.append(bytes); }
  // Notes "<wait>" in what was written, where the wait came.
  KeyWait WaitForKey() override {
    written_ += "<wait>";
    if (waits_.empty()) return KeyWait::kInputEnded;
    const KeyWait wait = waits_.front();
    waits_.pop_front();
    return wait;
  }

  const std::string& written() const { return written_; }

 private:
  std::string& written_;
  bool terminal_;
  bool utf8_;
  std::deque<KeyWait> waits_;
};

}  // namespace zolt::testing
