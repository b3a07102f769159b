#include "render/display_files.h"

#include <algorithm>

namespace zolt::render {
namespace {

struct Extension {
  std::string_view usual;   // the extension the board looks for first
  std::string_view random;  // the first two letters of the nine it picks among, or none
  DisplayKind kind;
  bool beforeRelease125Only;
};

constexpr Extension kExtensions[] = {
    {"asc", "", DisplayKind::kText, false},
    {"ans", "an", DisplayKind::kAnsi, false},
    {"avt", "av", DisplayKind::kAvatar, true},
    {"rip", "ri", DisplayKind::kRip, true},
};

char LowerAscii(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// The listing's position of `name` in any letter case, or npos.
std::size_t Find(const std::vector<std::string>& listing, std::string_view name) {
  for (std::size_t i = 0; i < listing.size(); ++i) {
    if (SameLetters(listing[i], name)) return i;
  }
  return std::string::npos;
}

}  // namespace

std::vector<DisplayFile> FilesShownInstead(const std::vector<std::string>& listing, std::string_view baseName) {
  std::vector<std::pair<std::size_t, DisplayFile>> found;
  const std::string base = std::string(baseName) + ".";
  for (const Extension& extension : kExtensions) {
    const bool bulletin = extension.kind == DisplayKind::kText;
    // The files the board picks among: the usual one, and the nine more once
    // the first of them is there.
    // The bulletin itself is npos: it is always there, and never one of them.
    std::vector<std::size_t> picked;
    const std::size_t usual = bulletin ? std::string::npos : Find(listing, base + std::string(extension.usual));
    if (usual == std::string::npos && !bulletin) continue;
    picked.push_back(usual);
    if (!extension.random.empty() && Find(listing, base + std::string(extension.random) + "1") != std::string::npos) {
      for (char k = '1'; k <= '9'; ++k) {
        const std::size_t at = Find(listing, base + std::string(extension.random) + k);
        if (at != std::string::npos) picked.push_back(at);
      }
    }
    for (const std::size_t at : picked) {
      if (at == std::string::npos) continue;
      DisplayFile file{listing[at], extension.kind, extension.beforeRelease125Only, std::nullopt, "", 1};
      file.oneIn = static_cast<int>(picked.size());
      found.emplace_back(at, std::move(file));
    }
    for (const std::size_t at : picked) {
      std::string name = at == std::string::npos ? base + std::string(extension.usual) : listing[at];
      const std::string of = at == std::string::npos ? "" : listing[at];
      for (int day = 0; day <= 6; ++day) {
        name[name.size() - 2] = static_cast<char>('0' + day);
        const std::size_t variant = Find(listing, name);
        if (variant == std::string::npos) continue;
        found.emplace_back(variant,
                           DisplayFile{listing[variant], extension.kind, extension.beforeRelease125Only, day, of, 1});
      }
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<DisplayFile> files;
  for (auto& [at, file] : found) files.push_back(std::move(file));
  return files;
}

}  // namespace zolt::render
