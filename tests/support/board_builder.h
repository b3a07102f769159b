// Builds small boards for tests: records written field by field at their
// offsets (never by copying a struct), and scratch directories to hold them.
// The offsets come from the program's own layout table (board/records.h), so
// each layout is written down once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_settings.h"

namespace zolt::testing {

// A text field: a length byte then the bytes. `lengthByte` overrides the
// length byte (to write one that claims more than the field holds).
void PutText(std::string& record, std::size_t offset, std::string_view text, int lengthByte = -1);
void PutU16(std::string& record, std::size_t offset, std::uint16_t value);
void PutI32(std::string& record, std::size_t offset, std::int32_t value);

struct SystemFields {
  std::string dataPath;
  std::string bulletinPath;
  std::string boardName;
};
// The system record of `layout`, padded or cut to `size` bytes (by default
// the layout's own record size).
std::string SystemRecordBytes(const SystemFields& fields, HostLayout layout, std::optional<std::size_t> size = {});
// A system file of `size` bytes in the layout that size gives (the 1990s one
// below 9471 bytes, to make a file too short for any).
std::string SystemRecordBytes(const SystemFields& fields, std::size_t size = 9471);

struct BaseFields {
  std::string baseName;
  std::string listName;
  std::string listDir;
  std::uint8_t baseFlags = 0;
};
std::string FileBaseRecordBytes(const BaseFields& fields, HostLayout layout = HostLayout::k1990s);

struct FileFields {
  std::string fileName;
  std::string description;
  // Must fit the layout's count: 0 to 65535, or any 32-bit signed value.
  std::int64_t downloads = 0;
};
std::string FileRecordBytes(const FileFields& fields, HostLayout layout = HostLayout::k1990s);

// The records one after another.
std::string FileBaseListBytes(const std::vector<BaseFields>& bases, HostLayout layout = HostLayout::k1990s);
std::string FileListBytes(const std::vector<FileFields>& files, HostLayout layout = HostLayout::k1990s);

// A SCHEME.DAT record (231 bytes in every layout): the description (a length
// byte, `lengthByte` when given, and 30 characters), then 200 colours: those
// given, the rest light grey (7).
std::string SchemeRecordBytes(const std::vector<std::uint8_t>& colours, std::string_view description = "",
                              int lengthByte = -1);

// The most bytes a text may hold at `offset` of a `layout` record without
// running into the next field: what the field's capacity and the offset of
// the field after it leave. Kinds: "dataPath", "bulletinPath", "boardName",
// "baseName", "listName", "listDir", "fileName", "description".
std::size_t TextRoom(HostLayout layout, std::string_view field);

// Writes `bytes` to `path`, creating its directories.
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& path);

// A fresh directory removed with everything in it at the end of its scope.
class ScratchDir {
 public:
  ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Makes `dir` the current directory for the scope (the program runs in the
// board's main directory).
class CurrentDir {
 public:
  explicit CurrentDir(const std::filesystem::path& dir);
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;
  ~CurrentDir();

 private:
  std::filesystem::path previous_;
};

}  // namespace zolt::testing
