// list_reading: how fast the file lists can be read, by read(2) into one
// reused buffer of several sizes and by mapping each file (mmap with
// sequential advice, unmapped after each), each pass doing what the scan does
// per record: read its 16-bit count and compare it. The buffers start on a
// page boundary, as the program's do, and one starts 16 bytes past it, as a
// large block from the heap does.
//
// Usage: list_reading ROUNDS RECORD_SIZE COUNT_OFFSET FILE...
// Prints one line per way of reading: its name, the median seconds of
// ROUNDS passes over every FILE, and the gigabytes a second; then the number
// of records counted, which keeps the loop from being optimised away.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "list_reading: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(2);
}

struct Pass {
  std::uint64_t bytes = 0;
  std::uint64_t counted = 0;  // records with a count above the threshold, so the loop is not optimised away
};

// The scan's per-record work over whole records.
void CountRecords(const std::uint8_t* records, std::size_t size, std::size_t recordSize, std::size_t countOffset,
                  Pass& pass) {
  for (std::size_t at = 0; at + recordSize <= size; at += recordSize) {
    const unsigned downloads = records[at + countOffset] | records[at + countOffset + 1] << 8;
    pass.counted += downloads >= 65000 ? 1 : 0;
  }
  pass.bytes += size;
}

Pass ReadAll(const std::vector<std::string>& files, std::size_t recordSize, std::size_t countOffset,
             std::uint8_t* buffer, std::size_t size) {
  Pass pass;
  const std::size_t block = size / recordSize * recordSize;
  for (const std::string& file : files) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("open " + file);
    for (;;) {
      const ssize_t got = read(fd, buffer, block);
      if (got < 0) Fail("read " + file);
      if (got == 0) break;
      CountRecords(buffer, static_cast<std::size_t>(got), recordSize, countOffset, pass);
    }
    close(fd);
  }
  return pass;
}

Pass MapAll(const std::vector<std::string>& files, std::size_t recordSize, std::size_t countOffset) {
  Pass pass;
  for (const std::string& file : files) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("open " + file);
    struct stat status {};
    if (fstat(fd, &status) != 0) Fail("fstat " + file);
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size > 0) {
      void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      if (map == MAP_FAILED) Fail("mmap " + file);
      madvise(map, size, MADV_SEQUENTIAL);
      CountRecords(static_cast<const std::uint8_t*>(map), size, recordSize, countOffset, pass);
      munmap(map, size);
    }
    close(fd);
  }
  return pass;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: list_reading ROUNDS RECORD_SIZE COUNT_OFFSET FILE...\n");
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  const auto recordSize = static_cast<std::size_t>(std::atol(argv[2]));
  const auto countOffset = static_cast<std::size_t>(std::atol(argv[3]));
  const std::vector<std::string> files(argv + 4, argv + argc);

  struct Way {
    std::string name;
    std::size_t blockSize;  // 0: mapped
    std::size_t offset;     // where the buffer starts past a page boundary
  };
  const std::vector<Way> ways = {{"read 16 KiB", 16 << 10, 0},     {"read 64 KiB", 64 << 10, 0},
                                 {"read 64 KiB+16", 64 << 10, 16}, {"read 128 KiB", 128 << 10, 0},
                                 {"read 300 KiB", 300 << 10, 0},   {"read 300 KiB+16", 300 << 10, 16},
                                 {"read 1 MiB", 1 << 20, 0},       {"mmap", 0, 0}};
  constexpr std::size_t kPage = 4096;
  std::vector<std::vector<double>> seconds(ways.size());
  std::uint64_t bytes = 0;
  std::uint64_t counted = 0;
  // Round by round, every way in turn, so that a change in the machine's load touches them all alike.
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t w = 0; w < ways.size(); ++w) {
      const std::size_t size = std::max(ways[w].blockSize, recordSize);
      auto* const memory = static_cast<std::uint8_t*>(std::aligned_alloc(kPage, (size + 2 * kPage) / kPage * kPage));
      if (memory == nullptr) Fail("aligned_alloc");
      std::memset(memory, 0, size + ways[w].offset);
      const double start = Now();
      const Pass pass = ways[w].blockSize == 0 ? MapAll(files, recordSize, countOffset)
                                               : ReadAll(files, recordSize, countOffset, memory + ways[w].offset, size);
      seconds[w].push_back(Now() - start);
      std::free(memory);
      bytes = pass.bytes;
      counted += pass.counted;
    }
  }
  for (std::size_t w = 0; w < ways.size(); ++w) {
    std::vector<double>& s = seconds[w];
    std::sort(s.begin(), s.end());
    const double median = s[s.size() / 2];
    std::printf("%-17s %7.4f s %6.2f GB/s\n", ways[w].name.c_str(), median, static_cast<double>(bytes) / median / 1e9);
  }
  std::printf("(%llu records counted over all passes)\n", static_cast<unsigned long long>(counted));
  return 0;
}
