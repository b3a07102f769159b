#include "board_builder.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zolt::testing {

void PutText(std::string& record, std::size_t offset, std::string_view text, int lengthByte) {
  record[offset] = static_cast<char>(lengthByte >= 0 ? lengthByte : static_cast<int>(text.size()));
  record.replace(offset + 1, text.size(), text);
}

void PutU16(std::string& record, std::size_t offset, std::uint16_t value) {
  record[offset] = static_cast<char>(value & 0xFF);
  record[offset + 1] = static_cast<char>(value >> 8);
}

std::string SystemRecordBytes(const SystemFields& fields, std::size_t size) {
  std::string record(std::max<std::size_t>(size, 9471), '\0');
  PutText(record, 0, fields.dataPath);
  PutText(record, 41, fields.bulletinPath);
  PutText(record, 369, fields.boardName);
  record.resize(size);
  return record;
}

std::string FileBaseRecordBytes(const BaseFields& fields) {
  std::string record(237, '\0');
  PutText(record, 0, fields.baseName);
  PutText(record, 41, fields.listName);
  PutText(record, 54, fields.listDir);
  record[163] = static_cast<char>(fields.baseFlags);
  return record;
}

std::string FileRecordBytes(const FileFields& fields) {
  std::string record(146, '\0');
  PutText(record, 0, fields.fileName);
  PutText(record, 13, fields.description);
  PutU16(record, 76, fields.downloads);
  return record;
}

std::string FileBaseListBytes(const std::vector<BaseFields>& bases) {
  std::string bytes;
  for (const BaseFields& base : bases) bytes += FileBaseRecordBytes(base);
  return bytes;
}

std::string FileListBytes(const std::vector<FileFields>& files) {
  std::string bytes;
  for (const FileFields& file : files) bytes += FileRecordBytes(file);
  return bytes;
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

ScratchDir::ScratchDir() {
  // A name nobody else has: a directory that exists already is not made
  // again, so the one made here is ours alone.
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = temp / ("zolt-test-" + std::to_string(random() % 1000000000));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch directory");
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

CurrentDir::CurrentDir(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

CurrentDir::~CurrentDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace zolt::testing
