// The preview's screen of a real run: standard output, drawn in colour when
// it is a terminal that holds 80 columns (and does not call itself "dumb"),
// plain text otherwise; keys for the pauses from the terminal on standard
// input, or from standard input as a stream when it is a pipe or a file.
#pragma once

#include <memory>

#include "app/preview.h"

namespace zolt {

// REQUIRES: the signal handlers are installed (MakeSystemConsole does it).
std::unique_ptr<PreviewScreen> MakeSystemPreviewScreen();

}  // namespace zolt
