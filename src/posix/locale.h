// The character set that the user's locale gives the terminal.
#pragma once

namespace zolt {

// True when the locale's character set (LC_CTYPE, from the environment) is
// UTF-8, so text is shown as UTF-8; otherwise as code page 437 bytes.
bool LocaleIsUtf8();

}  // namespace zolt
