/*
 * Checks how a single console key event turns into key codes, without a real console. Each table
 * row describes one event and the bytes expected from it; the one test body builds the record,
 * passes it to AppendKeyCodes with an empty queue and compares the whole result. A new case
 * therefore needs just a new row.
 */
#include "windows/console_key_input.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace zolt {
namespace {

struct KeyCase {
  // Becomes the end of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  BOOL down;
  WORD virtualKey;
  wchar_t ch;
  DWORD state;
  WORD repeat;
  // In queue order; empty when the event has to give no key at all.
  std::vector<std::uint8_t> codes;
};

class KeyCodesTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyCodesTest, GivesThePcKeyCodes) {
  const KeyCase& c = GetParam();
  // Zeroed, so that fields the table does not carry, such as the hardware scan code, stay 0.
  KEY_EVENT_RECORD event{};
  event.bKeyDown = c.down;
  event.wRepeatCount = c.repeat;
  event.wVirtualKeyCode = c.virtualKey;
  event.uChar.UnicodeChar = c.ch;
  event.dwControlKeyState = c.state;
  std::deque<std::uint8_t> keys;
  AppendKeyCodes(event, keys);
  EXPECT_EQ(std::vector<std::uint8_t>(keys.begin(), keys.end()), c.codes);
}

// Several rows work as pairs. AltUp carries ENHANCED_KEY and gives 0, 72, while AltKeypadDigit
// lacks it and gives nothing, since it is a digit of a composed character. AltLetter is dropped,
// but AltGrCharacter has Ctrl as well and keeps its '@'. A repeat count applies to the whole code:
// RepeatedDown gives 0, 80 twice. F10 is 59 + 9 = 68, whereas F11 and F12 have codes outside that
// run.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCodesTest,
    ::testing::Values(
        KeyCase{"Letter", TRUE, 'A', L'a', 0, 1, {'a'}},
        KeyCase{"RepeatedLetter", TRUE, 'A', L'a', 0, 3, {'a', 'a', 'a'}},
        KeyCase{"Enter", TRUE, VK_RETURN, L'\r', 0, 1, {13}},
        KeyCase{"CtrlEnterIsALineFeedAndEnter", TRUE, VK_RETURN, L'\n', LEFT_CTRL_PRESSED, 1, {13}},
        KeyCase{"Backspace", TRUE, VK_BACK, L'\b', 0, 1, {8}}, KeyCase{"Esc", TRUE, VK_ESCAPE, 0x1B, 0, 1, {27}},
        KeyCase{"CodePageLetter", TRUE, 0, L'\u00E9', 0, 1, {0x82}},
        KeyCase{"BoxDrawingCharacter", TRUE, 0, L'\u2502', 0, 1, {0xB3}},
        KeyCase{"NotInTheCodePage", TRUE, 0, L'\u20AC', 0, 1, {}},
        KeyCase{"HalfOfASurrogatePair", TRUE, 0, 0xD83D, 0, 1, {}}, KeyCase{"F1", TRUE, VK_F1, 0, 0, 1, {0, 59}},
        KeyCase{"F10", TRUE, VK_F10, 0, 0, 1, {0, 68}}, KeyCase{"F11", TRUE, VK_F11, 0, 0, 1, {0, 133}},
        KeyCase{"F12", TRUE, VK_F12, 0, 0, 1, {0, 134}}, KeyCase{"Up", TRUE, VK_UP, 0, ENHANCED_KEY, 1, {0, 72}},
        KeyCase{"RepeatedDown", TRUE, VK_DOWN, 0, ENHANCED_KEY, 2, {0, 80, 0, 80}},
        KeyCase{"Left", TRUE, VK_LEFT, 0, ENHANCED_KEY, 1, {0, 75}},
        KeyCase{"Right", TRUE, VK_RIGHT, 0, ENHANCED_KEY, 1, {0, 77}},
        KeyCase{"Home", TRUE, VK_HOME, 0, ENHANCED_KEY, 1, {0, 71}},
        KeyCase{"End", TRUE, VK_END, 0, ENHANCED_KEY, 1, {0, 79}},
        KeyCase{"PageUp", TRUE, VK_PRIOR, 0, ENHANCED_KEY, 1, {0, 73}},
        KeyCase{"PageDown", TRUE, VK_NEXT, 0, ENHANCED_KEY, 1, {0, 81}},
        KeyCase{"Insert", TRUE, VK_INSERT, 0, ENHANCED_KEY, 1, {0, 82}},
        KeyCase{"Delete", TRUE, VK_DELETE, 0, ENHANCED_KEY, 1, {0, 83}},
        KeyCase{"KeypadHomeWithoutNumLock", TRUE, VK_HOME, 0, 0, 1, {0, 71}},
        KeyCase{"ShiftedUp", TRUE, VK_UP, 0, ENHANCED_KEY | SHIFT_PRESSED, 1, {0, 72}},
        KeyCase{"AltUp", TRUE, VK_UP, 0, ENHANCED_KEY | LEFT_ALT_PRESSED, 1, {0, 72}},
        KeyCase{"CtrlLetter", TRUE, 'B', 0x02, LEFT_CTRL_PRESSED, 1, {2}},
        KeyCase{"AltLetter", TRUE, 'X', L'x', LEFT_ALT_PRESSED, 1, {}},
        KeyCase{"AltGrCharacter", TRUE, 'Q', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, 1, {'@'}},
        KeyCase{"ShiftAlone", TRUE, VK_SHIFT, 0, SHIFT_PRESSED, 1, {}}, KeyCase{"Release", FALSE, 'A', L'a', 0, 1, {}},
        KeyCase{"AltKeypadDigit", TRUE, VK_INSERT, 0, LEFT_ALT_PRESSED, 1, {}},
        KeyCase{"AltKeypadComposed", FALSE, VK_MENU, L'\u00C7', 0, 1, {0x80}}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zolt
