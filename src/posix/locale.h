// What the user's environment says about the terminal: its character set,
// whether it takes escape sequences, whether colours are wanted.
#pragma once

namespace zolt {

// True when the locale's character set (LC_CTYPE, from the environment) is
// UTF-8, so text is shown as UTF-8; otherwise as code page 437 bytes.
bool LocaleIsUtf8();

// True when TERM names a terminal that takes escape sequences: set, not
// empty and not "dumb". Any other gets plain text.
bool TermTakesSequences();

// True when the user asked for no colour: NO_COLOR is set and not empty
// (the common convention).
bool NoColourWanted();

}  // namespace zolt
