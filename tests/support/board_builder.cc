/*
 * Builds board records as raw byte strings, puts them on disk and reads files back, and gives a
 * test a directory of its own to do so. Each record starts as zeros; the put helpers then write
 * texts and counts at the offsets a layout names, and the list builders join such records end to
 * end. No put checks a text against its field, so a caller that wants a text to fit asks TextRoom
 * first. The two directory classes undo their work when they go out of scope.
 */
#include "board_builder.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <stdexcept>

#include "board/records.h"

namespace zolt::testing {

// Writes one length byte, then the characters. A negative lengthByte means the text's real length;
// any other value is stored as it is, so a test can make a length that disagrees with the text. A
// text that runs past the record's end makes the string grow: ten characters at offset 140 of 146
// bytes give 151.
void PutText(std::string& record, std::size_t offset, std::string_view text, int lengthByte) {
  record[offset] = static_cast<char>(lengthByte >= 0 ? lengthByte : static_cast<int>(text.size()));
  record.replace(offset + 1, text.size(), text);
}

void PutU16(std::string& record, std::size_t offset, std::uint16_t value) {
  record[offset] = static_cast<char>(value & 0xFF);
  record[offset + 1] = static_cast<char>(value >> 8);
}

// Low byte first, through an unsigned copy so that negative values shift as plain bits: -2 becomes
// FE FF FF FF.
void PutI32(std::string& record, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) record[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

namespace {

void PutField(std::string& record, TextField field, std::string_view text) { PutText(record, field.offset, text); }

// The range is checked before the narrowing cast, so a value that does not fit throws and leaves
// the record untouched instead of wrapping.
void PutCount(std::string& record, CountField field, std::int64_t value) {
  switch (field.width) {
    case CountField::Width::kUnsigned16:
      if (value < 0 || value > 65535) throw std::invalid_argument("a 16-bit count holds 0 to 65535");
      PutU16(record, field.offset, static_cast<std::uint16_t>(value));
      return;
    case CountField::Width::kSigned32:
      if (value < INT32_MIN || value > INT32_MAX) throw std::invalid_argument("a 32-bit count is out of range");
      PutI32(record, field.offset, static_cast<std::int32_t>(value));
      return;
  }
}

// The room of a text: its capacity, and no further than the next field.
std::size_t Room(TextField field, std::initializer_list<std::size_t> offsets, std::size_t recordSize) {
  // With no later field the record's end is the limit. The offsets may come in any order.
  std::size_t next = recordSize;
  for (const std::size_t offset : offsets) {
    if (offset > field.offset) next = std::min(next, offset);
  }
  // The 1 is the length byte. A field at 10 with capacity 30 and the next field at 36 has room for
  // min(30, 36 - 10 - 1) = 25 characters.
  return std::min(field.capacity, next - field.offset - 1);
}

}  // namespace

std::size_t TextRoom(HostLayout layout, std::string_view field) {
  const BoardLayout& l = LayoutOf(layout);
  const SystemRecordLayout& s = l.system;
  const FileBaseRecordLayout& b = l.fileBase;
  const FileRecordLayout& f = l.file;
  const std::initializer_list<std::size_t> system = {s.dataPath.offset, s.bulletinPath.offset, s.boardName.offset};
  const std::initializer_list<std::size_t> base = {b.baseName.offset, b.listName.offset, b.listDir.offset, b.baseFlags};
  const std::initializer_list<std::size_t> file = {f.fileName.offset, f.description.offset, f.downloads.offset};
  if (field == "dataPath") return Room(s.dataPath, system, s.size);
  if (field == "bulletinPath") return Room(s.bulletinPath, system, s.size);
  if (field == "boardName") return Room(s.boardName, system, s.size);
  if (field == "baseName") return Room(b.baseName, base, b.size);
  if (field == "listName") return Room(b.listName, base, b.size);
  if (field == "listDir") return Room(b.listDir, base, b.size);
  if (field == "fileName") return Room(f.fileName, file, f.size);
  if (field == "description") return Room(f.description, file, f.size);
  throw std::invalid_argument("no text field " + std::string(field));
}

std::string SystemRecordBytes(const SystemFields& fields, HostLayout layout, std::optional<std::size_t> size) {
  const SystemRecordLayout& l = LayoutOf(layout).system;
  // Built at the layout's full size at least, so that every field has its place even when a
  // shorter record is asked for; the resize below then cuts it. With a 300-byte layout, size 100
  // keeps the first 100 bytes, and size 400 adds zeros.
  std::string record(std::max<std::size_t>(size.value_or(l.size), l.size), '\0');
  PutField(record, l.dataPath, fields.dataPath);
  PutField(record, l.bulletinPath, fields.bulletinPath);
  PutField(record, l.boardName, fields.boardName);
  record.resize(size.value_or(l.size));
  return record;
}

std::string SystemRecordBytes(const SystemFields& fields, std::size_t size) {
  return SystemRecordBytes(fields, LayoutForSystemFile(size).id, size);
}

std::string FileBaseRecordBytes(const BaseFields& fields, HostLayout layout) {
  const FileBaseRecordLayout& l = LayoutOf(layout).fileBase;
  std::string record(l.size, '\0');
  PutField(record, l.baseName, fields.baseName);
  PutField(record, l.listName, fields.listName);
  PutField(record, l.listDir, fields.listDir);
  // Set after the texts, so that an overlong one cannot change the flags.
  record[l.baseFlags] = static_cast<char>(fields.baseFlags);
  // Cuts off what an overlong text added, since a list's records must all keep the same length.
  record.resize(l.size);
  return record;
}

std::string FileRecordBytes(const FileFields& fields, HostLayout layout) {
  const FileRecordLayout& l = LayoutOf(layout).file;
  std::string record(l.size, '\0');
  PutField(record, l.fileName, fields.fileName);
  PutField(record, l.description, fields.description);
  PutCount(record, l.downloads, fields.downloads);
  record.resize(l.size);
  return record;
}

std::string FileBaseListBytes(const std::vector<BaseFields>& bases, HostLayout layout) {
  std::string bytes;
  for (const BaseFields& base : bases) bytes += FileBaseRecordBytes(base, layout);
  return bytes;
}

std::string FileListBytes(const std::vector<FileFields>& files, HostLayout layout) {
  std::string bytes;
  for (const FileFields& file : files) bytes += FileRecordBytes(file, layout);
  return bytes;
}

// Byte 0 is the description's length, 1 to 30 its characters and 31 to 230 the colours. Colours
// not given are 7: three colours fill 31 to 33 and leave 34 to 230 at 7. The limits are checked
// first because the copy would otherwise run past the record.
std::string SchemeRecordBytes(const std::vector<std::uint8_t>& colours, std::string_view description, int lengthByte) {
  if (colours.size() > 200 || description.size() > 30) throw std::invalid_argument("scheme record: too much");
  std::string record(231, '\0');
  PutText(record, 0, description, lengthByte);
  std::fill(record.begin() + 31, record.end(), '\x07');
  std::copy(colours.begin(), colours.end(), record.begin() + 31);
  return record;
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  // A bare file name has an empty parent, which create_directories would not accept.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this one check covers it too.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream content;
  // For an empty file this sets the fail bit of content, not of in, and the result is still an
  // empty string.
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
    // False means the directory was there already, and another number is drawn; other errors throw
    // at once.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch directory");
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // A test may have taken away its own rights to the directory, and its entries could not be
  // removed then. The error_code forms keep the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

// The old directory is saved before the change; if the change throws, no destructor runs and
// nothing needs undoing. The current directory belongs to the whole process, so other threads see
// the change. Declare this after the ScratchDir it enters, so that it leaves before the removal:
// Windows does not remove a process's current directory.
CurrentDir::CurrentDir(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

CurrentDir::~CurrentDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace zolt::testing
