// The console of a real run: a terminal when standard output is one, plain
// text otherwise; keys from the terminal, or from standard input when it is
// a pipe or a file.
#pragma once

#include <memory>

#include "console/console.h"

namespace zolt {

std::unique_ptr<Console> MakeSystemConsole();

}  // namespace zolt
