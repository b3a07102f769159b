// make_board: writes a small board (system record, file-base list, file
// lists and any text files) from a plain-text description, so that the
// sample board and the end-to-end tests need no checked-in binaries.
//
// Usage: make_board DESCRIPTION OUTPUT_DIR [LAYOUT]
//
// LAYOUT (1990, y2k or 1.x) writes the board in that layout whatever the
// description says, so one description gives the same board in each.
//
// The description holds one item per line, its fields separated by tabs.
// Empty lines and lines starting with '#' are skipped. In every field "\xNN"
// stands for the byte with hex value NN (code page 437) and "\\" for a
// backslash. Paths are relative to OUTPUT_DIR, the board's main directory;
// directories are created as needed, and every line adds to the end of the
// file it names, in the order of the description. A text longer than its
// field's room in the record is refused, so it never runs into the next field.
//
//   layout  LAYOUT
//       the records' layout: 1990 (the default), y2k or 1.x. Must come
//       before the system line.
//   system  DATA_PATH  BULLETIN_PATH  BOARD_NAME  [SIZE]
//       RENEGADE.DAT with these fields, SIZE bytes long (by default the
//       layout's record size). Must come before any base.
//   baselist PATH
//       where the base lines go, instead of DATA_PATH + "FBASES.DAT" (for a
//       DATA_PATH that is not a path here, such as C:\RENEGADE\DATA\).
//       Must come before any base.
//   base    BASE_NAME  LIST_NAME  [FLAGS  [LIST_DIR]]
//       a file-base record added to the base list; FLAGS is the flag byte in
//       decimal (4: the file list lies in LIST_DIR).
//   file    LIST_PATH  FILE_NAME  DOWNLOADS  [DESCRIPTION]
//       a file record added to the file list LIST_PATH (e.g. DATA/GAMES.DIR);
//       DOWNLOADS from 0 to 65535, or any 32-bit signed value in layout 1.x.
//   scheme  PATH  COLOURS  [DESCRIPTION  [LENGTH_BYTE]]
//       a SCHEME.DAT record added to PATH (e.g. DATA/SCHEME.DAT): COLOURS
//       the first of its 200 colours in decimal, separated by commas (the
//       rest light grey, 7); LENGTH_BYTE overrides the description's length
//       byte (to write a damaged record).
//   text    PATH  [LINE ...]
//       each LINE followed by CR LF; with no LINE an empty file.
//   bytes   PATH  BYTES
//       the bytes as they are (to cut a record short, say).
//   dir     PATH
//       an empty directory.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/records.h"
#include "board_builder.h"

namespace {

namespace fs = std::filesystem;
using namespace zolt::testing;

struct DescriptionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

std::string Unescape(const std::string& field) {
  std::string bytes;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      bytes.push_back(field[i]);
    } else if (i + 1 < field.size() && field[i + 1] == '\\') {
      bytes.push_back('\\');
      ++i;
    } else if (i + 3 < field.size() && field[i + 1] == 'x' && HexDigit(field[i + 2]) >= 0 &&
               HexDigit(field[i + 3]) >= 0) {
      bytes.push_back(static_cast<char>(HexDigit(field[i + 2]) * 16 + HexDigit(field[i + 3])));
      i += 3;
    } else {
      throw DescriptionError("a backslash must start \\xNN or \\\\");
    }
  }
  return bytes;
}

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(Unescape(line.substr(start, tab - start)));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

long long Number(const std::string& field, long long least, long long most, const char* what) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(field.c_str(), &end, 10);
  if (field.empty() || *end != '\0' || errno != 0 || value < least || value > most) {
    throw DescriptionError(std::string(what) + " must be a whole number from " + std::to_string(least) + " to " +
                           std::to_string(most));
  }
  return value;
}

zolt::HostLayout Layout(const std::string& field) {
  const std::optional<zolt::HostLayout> layout = zolt::LayoutNamed(field);
  if (!layout) throw DescriptionError("LAYOUT must be 1990, y2k or 1.x");
  return *layout;
}

// A text field must fit its room in the record, so it never runs into the next field.
const std::string& Fits(const std::string& field, std::size_t room, const char* what) {
  if (field.size() > room)
    throw DescriptionError(std::string(what) + " holds at most " + std::to_string(room) + " bytes");
  return field;
}

void RequireFields(const std::vector<std::string>& fields, std::size_t least, std::size_t most) {
  if (fields.size() < least || fields.size() > most) {
    throw DescriptionError("'" + fields[0] + "' takes " + std::to_string(least - 1) +
                           (most > least ? " to " + std::to_string(most - 1) : std::string()) + " fields");
  }
}

class Board {
 public:
  // `forced`: the layout of every record, whatever a layout line says.
  explicit Board(std::optional<zolt::HostLayout> forced) : forced_(forced), layout_(forced.value_or(kDefault)) {}

  void Add(const std::vector<std::string>& fields) {
    const std::string& kind = fields[0];
    if (kind == "layout") {
      RequireFields(fields, 2, 2);
      if (haveSystem_) throw DescriptionError("the layout line must come before the system line");
      if (!forced_) layout_ = Layout(fields[1]);
    } else if (kind == "system") {
      RequireFields(fields, 4, 5);
      dataPath_ = Fits(fields[1], Room("dataPath"), "DATA_PATH");
      haveSystem_ = true;
      std::optional<std::size_t> size;
      if (fields.size() > 4) size = static_cast<std::size_t>(Number(fields[4], 0, 1 << 20, "SIZE"));
      Append("RENEGADE.DAT", SystemRecordBytes({dataPath_, Fits(fields[2], Room("bulletinPath"), "BULLETIN_PATH"),
                                                Fits(fields[3], Room("boardName"), "BOARD_NAME")},
                                               layout_, size));
    } else if (kind == "baselist") {
      RequireFields(fields, 2, 2);
      if (haveBase_) throw DescriptionError("the baselist line must come before any base");
      baseList_ = fields[1];
    } else if (kind == "base") {
      RequireFields(fields, 3, 5);
      if (!haveSystem_) throw DescriptionError("a base needs the system line first (it names the data path)");
      haveBase_ = true;
      BaseFields base{Fits(fields[1], Room("baseName"), "BASE_NAME"), Fits(fields[2], Room("listName"), "LIST_NAME"),
                      fields.size() > 4 ? Fits(fields[4], Room("listDir"), "LIST_DIR") : std::string(), 0};
      if (fields.size() > 3) base.baseFlags = static_cast<std::uint8_t>(Number(fields[3], 0, 255, "FLAGS"));
      Append(baseList_.value_or(dataPath_ + "FBASES.DAT"), FileBaseRecordBytes(base, layout_));
    } else if (kind == "file") {
      RequireFields(fields, 4, 5);
      const bool wide = zolt::LayoutOf(layout_).file.downloads.width == zolt::CountField::Width::kSigned32;
      const long long downloads =
          wide ? Number(fields[3], INT32_MIN, INT32_MAX, "DOWNLOADS") : Number(fields[3], 0, 65535, "DOWNLOADS");
      Append(fields[1],
             FileRecordBytes(
                 {Fits(fields[2], Room("fileName"), "FILE_NAME"),
                  fields.size() > 4 ? Fits(fields[4], Room("description"), "DESCRIPTION") : std::string(), downloads},
                 layout_));
    } else if (kind == "scheme") {
      RequireFields(fields, 3, 5);
      std::vector<std::uint8_t> colours;
      std::string rest = fields[2];
      for (std::size_t comma; !rest.empty(); rest = comma == std::string::npos ? "" : rest.substr(comma + 1)) {
        comma = rest.find(',');
        colours.push_back(static_cast<std::uint8_t>(Number(rest.substr(0, comma), 0, 255, "a colour")));
      }
      if (colours.size() > 200) throw DescriptionError("a scheme holds at most 200 colours");
      const std::string description = fields.size() > 3 ? Fits(fields[3], 30, "DESCRIPTION") : std::string();
      const int lengthByte = fields.size() > 4 ? static_cast<int>(Number(fields[4], 0, 255, "LENGTH_BYTE")) : -1;
      Append(fields[1], SchemeRecordBytes(colours, description, lengthByte));
    } else if (kind == "text") {
      RequireFields(fields, 2, SIZE_MAX);
      std::string content;
      for (std::size_t i = 2; i < fields.size(); ++i) content += fields[i] + "\r\n";
      Append(fields[1], content);
    } else if (kind == "bytes") {
      RequireFields(fields, 3, 3);
      Append(fields[1], fields[2]);
    } else if (kind == "dir") {
      RequireFields(fields, 2, 2);
      dirs_.push_back(fields[1]);
    } else {
      throw DescriptionError("unknown item '" + kind + "'");
    }
  }

  void WriteTo(const fs::path& output) const {
    fs::create_directories(output);
    for (const std::string& dir : dirs_) fs::create_directories(output / dir);
    for (const auto& [path, bytes] : files_) WriteBytes(output / path, bytes);
  }

 private:
  static constexpr zolt::HostLayout kDefault = zolt::HostLayout::k1990s;

  std::size_t Room(std::string_view field) const { return TextRoom(layout_, field); }

  void Append(const std::string& path, const std::string& bytes) {
    if (path.empty()) throw DescriptionError("the path is empty");
    files_[path] += bytes;
  }

  std::optional<zolt::HostLayout> forced_;
  zolt::HostLayout layout_;
  bool haveSystem_ = false;
  bool haveBase_ = false;
  std::string dataPath_;
  std::optional<std::string> baseList_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> dirs_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: make_board DESCRIPTION OUTPUT_DIR [LAYOUT]\n");
    return 2;
  }
  std::optional<zolt::HostLayout> forced;
  if (argc == 4) {
    forced = zolt::LayoutNamed(argv[3]);
    if (!forced) {
      std::fprintf(stderr, "make_board: LAYOUT must be 1990, y2k or 1.x\n");
      return 2;
    }
  }
  std::ifstream description(argv[1], std::ios::binary);
  if (!description) {
    std::fprintf(stderr, "make_board: cannot read %s\n", argv[1]);
    return 2;
  }
  Board board(forced);
  std::string line;
  for (int number = 1; std::getline(description, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    try {
      board.Add(SplitFields(line));
    } catch (const DescriptionError& error) {
      std::fprintf(stderr, "make_board: %s:%d: %s\n", argv[1], number, error.what());
      return 2;
    }
  }
  try {
    board.WriteTo(argv[2]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_board: %s\n", error.what());
    return 1;
  }
  return 0;
}
