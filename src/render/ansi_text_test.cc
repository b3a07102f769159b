#include "render/ansi_text.h"

#include <gtest/gtest.h>

#include <string>

#include "render/renderer.h"

namespace zolt::render {
namespace {

using namespace std::string_literals;

// Sequences as the writer spells them.
const std::string kStart = "\x1b[0m\x1b[2J\x1b[H";
const std::string kReset = "\x1b[0m";
const std::string kGrey = "\x1b[0;37;40m";
const std::string kYellow = "\x1b[0;1;33;40m";
const std::string kYellowOnBlue = "\x1b[0;1;33;44m";
const std::string kCyanOnBlue = "\x1b[0;36;44m";

TEST(AnsiTextTest, ScreensAsEscapeSequences) {
  const std::string full(80, 'a');
  const struct {
    std::string name;
    std::string bulletin;
    std::string ansi;
  } cases[] = {
      {"no text", "", kReset},
      // PC yellow (14) is bright brown, ANSI 1;33; PC blue (1) is ANSI 4x, PC cyan (3) ANSI 3x 6.
      {"a small bulletin", "%AO%CL|14ab\r\n|17c|03d\r\n%PA",
       kStart + kYellow + "ab\r\n" + kYellowOnBlue + "c" + kCyanOnBlue + "d" + kReset + "\r\n" + kReset},
      {"no board code survives: each lead-in is followed by its colour", "%|07PA ||0707 ^|071",
       kStart + kGrey + "%" + kGrey + "PA |" + kGrey + "07 ^" + kGrey + "1" + kReset},
      {"blanks on black are trimmed, blanks on a colour are not", "a|14  \r\n|17  ",
       kStart + kGrey + "a\r\n" + "\x1b[0;1;33;44m  " + kReset},
      {"a full row gets no line end, and the empty row after it a blank", full + "\r\nb",
       kStart + kGrey + full + " \r\nb" + kReset},
      {"each screen starts on a cleared screen", "a%CLb", kStart + kGrey + "a" + kStart + kGrey + "b" + kReset},
      {"a clear at the end clears", "a%CL", kStart + kGrey + "a" + kStart + kReset},
      {"control bytes show as '?', NUL as a blank, code page 437 bytes stay", "\x01\x1b\x7f\0\xCD"s,
       kStart + kGrey + "??? \xCD" + kReset},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnsiText(RenderPages(c.bulletin)), c.ansi);
  }
}

// The file is the text up to a Ctrl-Z, where the board stops reading, then
// the SAUCE record, worked out field by field.
TEST(AnsiTextTest, TheFileEndsWithCtrlZAndASauceRecord) {
  const std::string text = kStart + kGrey + "ab\r\ncd" + kReset;  // 31 bytes
  const std::string record = "SAUCE00" + ("Top 2 Popular Files" + std::string(16, ' ')) + std::string(20, ' ') +
                             "A Board With A Very " + "20261225" + "\x1f\0\0\0"s + "\x01\x01" + "\x50\0"s + "\x02\0"s +
                             std::string(4, '\0') + "\0\0"s + "IBM VGA" + std::string(15, '\0');
  ASSERT_EQ(record.size(), 128u);
  EXPECT_EQ(AnsiFile(RenderPages("ab\r\ncd"), {"Top 2 Popular Files", "A Board With A Very Long Name", "20261225"}),
            text + "\x1a" + record);
  // The rows are the last screen's: a viewer clears the screen where each one starts.
  const std::string file = AnsiFile(RenderPages("a\r\nb\r\nc%CLd"), {"", "", "20261225"});
  EXPECT_EQ(file.substr(file.size() - 128 + 98, 2), "\x01\0"s);
}

}  // namespace
}  // namespace zolt::render
