#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/platform.h"
#include "console/break_signal.h"
#include "core/run_end.h"
#include "posix/locale.h"
#include "posix/signals.h"
#include "posix/stream_key_input.h"
#include "posix/tty_key_input.h"
#include "render/screen.h"

namespace zolt {
namespace {

// A terminal narrower than the bulletin's 80 columns would wrap every long
// row, so it gets the plain text; one that reports no width is taken as wide
// enough.
bool ShowsColouredScreen() {
  if (!::isatty(STDOUT_FILENO)) return false;
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strcmp(term, "dumb") == 0) return false;
  winsize size{};
  return ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_col >= render::kColumns;
}

class SystemPreviewScreen : public PreviewScreen {
 public:
  SystemPreviewScreen() : terminal_(ShowsColouredScreen()), utf8_(LocaleIsUtf8()) {
    // A signal that ends the program in a pause leaves no colour behind.
    if (terminal_) SetScreenRestore(STDOUT_FILENO, "\x1b[0m");
  }
  ~SystemPreviewScreen() override {
    std::fflush(stdout);
    if (terminal_) ClearScreenRestore();
  }
  SystemPreviewScreen(const SystemPreviewScreen&) = delete;
  SystemPreviewScreen& operator=(const SystemPreviewScreen&) = delete;

  bool IsTerminal() const override { return terminal_; }
  bool Utf8() const override { return utf8_; }

  void Write(std::string_view bytes) override { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

  KeyWait WaitForKey() override {
    std::fflush(stdout);
    if (!keys_) {
      // Raw modes only from the first pause on, and until the screen goes.
      if (::isatty(STDIN_FILENO)) {
        keys_ = std::make_unique<TtyKeyInput>(STDIN_FILENO, utf8_);
      } else {
        keys_ = std::make_unique<StreamKeyInput>(STDIN_FILENO);
      }
    }
    for (;;) {
      if (BreakRequested()) return KeyWait::kBreak;
      if (keys_->Poll()) {
        try {
          keys_->Next();
          return KeyWait::kKey;
        } catch (const InputEnded&) {
          return KeyWait::kInputEnded;
        }
      }
      keys_->Wait();
    }
  }

 private:
  bool terminal_;
  bool utf8_;
  std::unique_ptr<KeyInput> keys_;
};

}  // namespace

std::unique_ptr<PreviewScreen> MakeSystemPreviewScreen() { return std::make_unique<SystemPreviewScreen>(); }

}  // namespace zolt
