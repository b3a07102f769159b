// Builds small boards for tests: records written field by field at their
// offsets (never by copying a struct), and scratch directories to hold them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zolt::testing {

// A text field: a length byte then the bytes. `lengthByte` overrides the
// length byte (to write one that claims more than the field holds).
void PutText(std::string& record, std::size_t offset, std::string_view text, int lengthByte = -1);
void PutU16(std::string& record, std::size_t offset, std::uint16_t value);

struct SystemFields {
  std::string dataPath;
  std::string bulletinPath;
  std::string boardName;
};
// One system record of 9471 bytes (or `size`, to make a wrong-sized file).
std::string SystemRecordBytes(const SystemFields& fields, std::size_t size = 9471);

struct BaseFields {
  std::string baseName;
  std::string listName;
  std::string listDir;
  std::uint8_t baseFlags = 0;
};
std::string FileBaseRecordBytes(const BaseFields& fields);

struct FileFields {
  std::string fileName;
  std::string description;
  std::uint16_t downloads = 0;
};
std::string FileRecordBytes(const FileFields& fields);

// The records one after another.
std::string FileBaseListBytes(const std::vector<BaseFields>& bases);
std::string FileListBytes(const std::vector<FileFields>& files);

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
