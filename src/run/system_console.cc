/*
 * Builds a console over stdout and standard input, told whether the environment's locale uses
 * UTF-8.
 */
#include "run/system_console.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "run/plain_console.h"

namespace zolt {
namespace {

bool LocaleIsUtf8() {
  // Must come before nl_langinfo, which would otherwise describe the "C" locale every program
  // starts in.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

std::unique_ptr<Console> MakeSystemConsole() {
  return std::make_unique<PlainConsole>(stdout, std::make_unique<StreamKeyInput>(STDIN_FILENO), LocaleIsUtf8());
}

}  // namespace zolt
