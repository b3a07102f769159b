// make_big_board: writes a large synthetic board for timing runs, fast.
//
// Usage: make_big_board OUTPUT_DIR [--bases B] [--files F] [--count N]
//                       [--order random|increasing] [--seed S]
//
// OUTPUT_DIR becomes the board's main directory: RENEGADE.DAT (data path
// "DATA/", bulletin path "BULL/"), DATA/FBASES.DAT with B bases (default
// 1000) named B00001 on, DATA/B00001.DIR and on with F files each (default
// 2000), an empty BULL/ and ZOLT.CFG asking for the top N (default 10).
// Existing files of the same names are replaced, so one directory can be
// reused for several boards.
//
// --order random (default): download counts drawn evenly from 0 to 65535 and
// random 8.3 names, so a full table soon turns most files away.
// --order increasing: every file's key is above all before it (counts never
// fall, and names rise within a count), so every file enters the table: the
// worst case for any top-N structure.
//
// Records are written field by field at their offsets, little-endian.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSystemRecordSize = 9471;
constexpr std::size_t kBaseRecordSize = 237;
constexpr std::size_t kFileRecordSize = 146;

struct Options {
  fs::path output;
  unsigned long bases = 1000;
  unsigned long files = 2000;
  unsigned long count = 10;
  bool increasing = false;
  unsigned long seed = 1;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "make_big_board: %s\n", message.c_str());
  std::exit(2);
}

unsigned long Number(const char* text, unsigned long least, unsigned long most, const char* what) {
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (*text == '\0' || *text == '-' || *end != '\0' || errno != 0 || value < least || value > most) {
    Fail(std::string(what) + " must be a whole number from " + std::to_string(least) + " to " + std::to_string(most));
  }
  return value;
}

Options Parse(int argc, char** argv) {
  if (argc < 2 || argc % 2 != 0) {
    Fail("usage: make_big_board OUTPUT_DIR [--bases B] [--files F] [--count N] [--order random|increasing] [--seed S]");
  }
  Options options;
  options.output = argv[1];
  for (int i = 2; i < argc; i += 2) {
    const std::string_view flag = argv[i];
    const char* value = argv[i + 1];
    if (flag == "--bases") {
      options.bases = Number(value, 1, 99999, "--bases");
    } else if (flag == "--files") {
      options.files = Number(value, 0, 1000000, "--files");
    } else if (flag == "--count") {
      options.count = Number(value, 0, 65535, "--count");
    } else if (flag == "--seed") {
      options.seed = Number(value, 0, 0xFFFFFFFFul, "--seed");
    } else if (flag == "--order") {
      if (std::string_view(value) != "random" && std::string_view(value) != "increasing") {
        Fail("--order is random or increasing");
      }
      options.increasing = std::string_view(value) == "increasing";
    } else {
      Fail("unknown option " + std::string(flag));
    }
  }
  return options;
}

// A length byte then the text, at `offset` of `record`.
void PutText(char* record, std::size_t offset, std::string_view text) {
  record[offset] = static_cast<char>(text.size());
  std::memcpy(record + offset + 1, text.data(), text.size());
}

void PutU16(char* record, std::size_t offset, std::uint16_t value) {
  record[offset] = static_cast<char>(value & 0xFF);
  record[offset + 1] = static_cast<char>(value >> 8);
}

void WriteFile(const fs::path& path, const std::vector<char>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Fail("cannot create " + path.string() + ": " + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) Fail("cannot write " + path.string());
}

// "B" and five digits: a list name holds at most 12 bytes.
std::string ListName(unsigned long base) {
  const std::string digits = std::to_string(base);
  std::string name = "B";
  name.append(digits.size() < 5 ? 5 - digits.size() : 0, '0');
  name.append(digits);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  std::error_code error;
  fs::create_directories(options.output / "DATA", error);
  fs::create_directories(options.output / "BULL", error);
  if (error) Fail("cannot create the directories under " + options.output.string() + ": " + error.message());

  std::vector<char> system(kSystemRecordSize, '\0');
  PutText(system.data(), 0, "DATA/");
  PutText(system.data(), 41, "BULL/");
  PutText(system.data(), 369, "|09Bench ^3BBS");
  WriteFile(options.output / "RENEGADE.DAT", system);

  const std::string configuration = "TOPTEN\r\n" + std::to_string(options.count) + "\r\n";
  WriteFile(options.output / "ZOLT.CFG", std::vector<char>(configuration.begin(), configuration.end()));

  std::vector<char> bases(options.bases * kBaseRecordSize, '\0');
  for (unsigned long b = 0; b < options.bases; ++b) {
    char* record = bases.data() + b * kBaseRecordSize;
    PutText(record, 0, "|10Base ^3" + std::to_string(b + 1));
    PutText(record, 41, ListName(b + 1));
  }
  WriteFile(options.output / "DATA" / "FBASES.DAT", bases);

  static constexpr char kNameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static constexpr std::string_view kDescription = "A file of the bench board, about forty-five bytes";
  std::mt19937_64 random(options.seed);
  const std::uint64_t total = std::uint64_t{options.bases} * options.files;
  std::uint64_t serial = 0;
  std::vector<char> list(options.files * kFileRecordSize);
  for (unsigned long b = 0; b < options.bases; ++b) {
    std::fill(list.begin(), list.end(), '\0');
    for (unsigned long f = 0; f < options.files; ++f, ++serial) {
      char* record = list.data() + f * kFileRecordSize;
      char name[13];
      std::uint16_t downloads = 0;
      if (options.increasing) {
        // Fixed-width upper-case hex digits rise in byte order as the serial number does.
        std::snprintf(name, sizeof name, "%08llX.ZIP", static_cast<unsigned long long>(serial & 0xFFFFFFFFu));
        downloads = static_cast<std::uint16_t>(1 + serial * 65535 / total);
      } else {
        const std::uint64_t bits = random();
        for (int i = 0; i < 8; ++i) name[i] = kNameChars[(bits >> (6 * i)) % 36];
        std::memcpy(name + 8, ".ZIP", 5);
        downloads = static_cast<std::uint16_t>(bits >> 48);
      }
      PutText(record, 0, name);
      PutText(record, 13, kDescription.substr(0, 30 + serial % 20));
      PutU16(record, 76, downloads);
    }
    WriteFile(options.output / "DATA" / (ListName(b + 1) + ".DIR"), list);
  }
  return 0;
}
