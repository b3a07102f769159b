#include "render/display_files.h"

namespace zolt::render {
namespace {

struct Extension {
  std::string_view letters;  // the usual extension; a day variant has a digit in the middle
  DisplayKind kind;
  bool beforeRelease125Only;
  bool usualShownInstead;  // false for the bulletin's own extension
};

constexpr Extension kExtensions[] = {
    {"asc", DisplayKind::kText, false, false},
    {"ans", DisplayKind::kAnsi, false, true},
    {"avt", DisplayKind::kAvatar, true, true},
    {"rip", DisplayKind::kRip, true, true},
};

char LowerAscii(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::optional<DisplayFile> Match(const std::string& name, std::string_view baseName) {
  if (name.size() != baseName.size() + 4 || name[baseName.size()] != '.') return std::nullopt;
  if (!SameLetters(std::string_view(name).substr(0, baseName.size()), baseName)) return std::nullopt;
  const std::string_view extension = std::string_view(name).substr(baseName.size() + 1);
  const char middle = extension[1];
  for (const Extension& known : kExtensions) {
    if (LowerAscii(extension[0]) != known.letters[0] || LowerAscii(extension[2]) != known.letters[2]) continue;
    if (middle >= '0' && middle <= '9') {
      return DisplayFile{name, known.kind, known.beforeRelease125Only, middle - '0'};
    }
    if (known.usualShownInstead && LowerAscii(middle) == known.letters[1]) {
      return DisplayFile{name, known.kind, known.beforeRelease125Only, std::nullopt};
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<DisplayFile> FilesShownInstead(const std::vector<std::string>& listing, std::string_view baseName) {
  std::vector<DisplayFile> files;
  for (const std::string& name : listing) {
    if (auto file = Match(name, baseName)) files.push_back(std::move(*file));
  }
  return files;
}

}  // namespace zolt::render
