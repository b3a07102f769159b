// read_ahead: ways of reading file lists from the disk, the page cache
// dropped before every pass (so it needs root), each pass reading the lists
// in their order through one 64 KiB buffer and doing the scan's per-record
// work, as the program does:
//   plain            open, read, close, one list after another;
//   advise L/W       the same, with POSIX_FADV_WILLNEED on what comes next:
//                    up to L lists open ahead and W KiB asked for ahead of
//                    the read, in pieces of at most 512 KiB;
//   threads T/L      the same, with T threads reading the next lists (at
//                    most L ahead) into buffers of their own and throwing
//                    the bytes away, so the reads find them in the cache;
//   split T          the lists shared out among T threads in turn, no order
//                    kept: the most the disk gives to T readers at once.
//
// Usage: read_ahead ROUNDS FILE...
// Prints, per way, the median seconds of ROUNDS passes (the ways take turns
// in every round) and its time over plain's.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kRecord = 146;
constexpr std::size_t kCountOffset = 76;
constexpr std::uint64_t kPiece = 512 * 1024;

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "read_ahead: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(2);
}

void DropCaches() {
  sync();
  const int fd = open("/proc/sys/vm/drop_caches", O_WRONLY);
  if (fd < 0 || write(fd, "3", 1) != 1) Fail("dropping the page cache (run as root)");
  close(fd);
}

struct Buffer {
  Buffer() : data(static_cast<std::uint8_t*>(std::aligned_alloc(4096, kBlock))) {}
  ~Buffer() { std::free(data); }
  std::uint8_t* data;
};

// The scan's work per record: the count read and compared.
std::uint64_t Count(const std::uint8_t* at, std::size_t size) {
  std::uint64_t counted = 0;
  for (std::size_t i = 0; i + kRecord <= size; i += kRecord) {
    const unsigned downloads = at[i + kCountOffset] | at[i + kCountOffset + 1] << 8;
    counted += downloads >= 65000 ? 1 : 0;
  }
  return counted;
}

int OpenList(const std::string& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("open " + file);
  return fd;
}

// Reads an open list to its end; `between` runs after every block.
std::uint64_t ReadList(int fd, std::uint8_t* buffer, const std::function<void(std::uint64_t)>& between) {
  std::uint64_t counted = 0;
  for (;;) {
    const ssize_t got = read(fd, buffer, kBlock / kRecord * kRecord);
    if (got < 0) Fail("read");
    if (got == 0) break;
    counted += Count(buffer, static_cast<std::size_t>(got));
    if (between) between(static_cast<std::uint64_t>(got));
  }
  return counted;
}

std::uint64_t Plain(const std::vector<std::string>& files) {
  Buffer buffer;
  std::uint64_t counted = 0;
  for (const std::string& file : files) {
    const int fd = OpenList(file);
    counted += ReadList(fd, buffer.data, nullptr);
    close(fd);
  }
  return counted;
}

// Lists opened ahead of the one being read, and how far each is asked for.
std::uint64_t Advise(const std::vector<std::string>& files, std::size_t lists, std::uint64_t window) {
  struct Ahead {
    int fd;
    std::uint64_t size;
    std::uint64_t asked;
  };
  Buffer buffer;
  std::deque<Ahead> ahead;  // front: the list being read
  std::size_t opened = 0;
  std::uint64_t asked = 0;
  std::uint64_t consumed = 0;
  std::size_t frontier = 0;  // index in `ahead` of the list being asked for
  const auto topUp = [&] {
    while (asked - consumed < window) {
      if (frontier == ahead.size()) {
        if (ahead.size() >= lists || opened == files.size()) return;
        const int fd = OpenList(files[opened++]);
        const off_t size = lseek(fd, 0, SEEK_END);
        lseek(fd, 0, SEEK_SET);
        ahead.push_back({fd, static_cast<std::uint64_t>(size), 0});
      }
      Ahead& list = ahead[frontier];
      const std::uint64_t piece = std::min({kPiece, list.size - list.asked, window - (asked - consumed)});
      if (piece > 0) {
        posix_fadvise(list.fd, static_cast<off_t>(list.asked), static_cast<off_t>(piece), POSIX_FADV_WILLNEED);
        list.asked += piece;
        asked += piece;
      }
      if (list.asked == list.size) ++frontier;
    }
  };
  std::uint64_t counted = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    topUp();
    const Ahead list = ahead.front();
    std::uint64_t read = 0;
    counted += ReadList(list.fd, buffer.data, [&](std::uint64_t got) {
      read += got;
      consumed += got;
      topUp();
    });
    close(list.fd);
    // From here on only the lists ahead count.
    asked -= ahead.front().asked;
    consumed -= read;
    ahead.pop_front();
    if (frontier > 0) --frontier;
  }
  return counted;
}

// T threads read the next lists, at most L lists ahead of the reader.
std::uint64_t Threads(const std::vector<std::string>& files, std::size_t threads, std::size_t lists) {
  std::mutex mutex;
  std::condition_variable moved;
  std::size_t current = 0;  // the list the reader is on
  std::size_t next = 1;     // the next list for a thread to take
  bool done = false;
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      Buffer buffer;
      for (;;) {
        std::size_t mine;
        {
          std::unique_lock lock(mutex);
          moved.wait(lock, [&] { return done || (next < files.size() && next <= current + lists); });
          if (done || next >= files.size()) return;
          mine = next++;
        }
        const int fd = OpenList(files[mine]);
        while (read(fd, buffer.data, kBlock) > 0) {
        }
        close(fd);
      }
    });
  }
  Buffer buffer;
  std::uint64_t counted = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    {
      const std::lock_guard lock(mutex);
      current = i;
      next = std::max(next, i + 1);
    }
    moved.notify_all();
    const int fd = OpenList(files[i]);
    counted += ReadList(fd, buffer.data, nullptr);
    close(fd);
  }
  {
    const std::lock_guard lock(mutex);
    done = true;
  }
  moved.notify_all();
  for (std::thread& worker : workers) worker.join();
  return counted;
}

std::uint64_t Split(const std::vector<std::string>& files, std::size_t threads) {
  std::atomic<std::uint64_t> counted{0};
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      Buffer buffer;
      for (std::size_t i = t; i < files.size(); i += threads) {
        const int fd = OpenList(files[i]);
        counted += ReadList(fd, buffer.data, nullptr);
        close(fd);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  return counted;
}

struct Way {
  std::string name;
  std::function<std::uint64_t(const std::vector<std::string>&)> pass;
  std::vector<double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: read_ahead ROUNDS FILE...\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  const std::vector<std::string> files(argv + 2, argv + argc);
  std::vector<Way> ways;
  ways.push_back({"plain", Plain, {}});
  for (const auto& [lists, kib] : std::vector<std::pair<std::size_t, std::uint64_t>>{
           {8, 2048}, {8, 4096}, {8, 8192}, {16, 4096}, {16, 8192}, {32, 16384}}) {
    ways.push_back({"advise " + std::to_string(lists) + "/" + std::to_string(kib),
                    [lists, kib](const std::vector<std::string>& f) { return Advise(f, lists, kib * 1024); },
                    {}});
  }
  for (const auto& [threads, lists] : std::vector<std::pair<std::size_t, std::size_t>>{{4, 8}, {4, 16}, {8, 16}}) {
    ways.push_back({"threads " + std::to_string(threads) + "/" + std::to_string(lists),
                    [threads, lists](const std::vector<std::string>& f) { return Threads(f, threads, lists); },
                    {}});
  }
  ways.push_back({"split 8", [](const std::vector<std::string>& f) { return Split(f, 8); }, {}});

  std::uint64_t check = 0;
  for (int round = 0; round < rounds; ++round) {
    for (Way& way : ways) {
      DropCaches();
      const double start = Now();
      check += way.pass(files);
      way.seconds.push_back(Now() - start);
    }
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  const double plain = median(ways.front().seconds);
  for (const Way& way : ways) {
    const double m = median(way.seconds);
    std::printf("%-16s %8.3f s %6.2fx\n", way.name.c_str(), m, m / plain);
  }
  std::printf("(%llu records counted)\n", static_cast<unsigned long long>(check));
}
