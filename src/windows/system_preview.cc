#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <memory>

#include "app/platform.h"
#include "windows/console_output.h"

namespace zolt {
namespace {

// The preview on Windows is the bulletin's text without its codes, as into
// a pipe, and it does not stop at the pauses. On a console the text goes out
// as UTF-16, so every glyph shows whatever the console's code page; into a
// pipe or a file it is UTF-8 when the code page is, else code page 437 bytes.
class WindowsPreviewScreen : public PreviewScreen {
 public:
  WindowsPreviewScreen() {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output != INVALID_HANDLE_VALUE && ::GetConsoleMode(output, &mode)) {
      sink_ = std::make_unique<ConsoleSink>(output);
      utf8_ = true;
      return;
    }
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
    UINT codePage = ::GetConsoleOutputCP();
    if (codePage == 0) codePage = ::GetOEMCP();
    utf8_ = codePage == CP_UTF8;
  }
  ~WindowsPreviewScreen() override {
    if (sink_) sink_->Flush();
    std::fflush(stdout);
  }

  bool IsTerminal() const override { return false; }
  bool Utf8() const override { return utf8_; }
  void Write(std::string_view bytes) override {
    if (sink_) {
      sink_->Write(bytes);
      sink_->Flush();
    } else {
      std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    }
  }
  KeyWait WaitForKey() override { return KeyWait::kInputEnded; }

 private:
  std::unique_ptr<ConsoleSink> sink_;
  bool utf8_ = false;
};

}  // namespace

std::unique_ptr<PreviewScreen> MakeSystemPreviewScreen() { return std::make_unique<WindowsPreviewScreen>(); }

}  // namespace zolt
