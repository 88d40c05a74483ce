// The floor of a surface-dump run: the same positional reads the run makes
// (each distinct one once, from a plan traced from a real run) and a
// preview file of the same size written with one write. Nothing is parsed
// or decoded, so the time is what the I/O alone costs.
//
// usage: read_floor PORTAL CELL PLAN PREVIEW_PATH PREVIEW_BYTES
// PLAN lines: "<P|C> <offset> <length>" for a read from the portal or cell archive.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Read {
  int fd;
  off_t offset;
  std::size_t length;
};

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: read_floor PORTAL CELL PLAN PREVIEW_PATH PREVIEW_BYTES\n");
    return 2;
  }
  const int portal = ::open(argv[1], O_RDONLY);
  const int cell = ::open(argv[2], O_RDONLY);
  if (portal < 0 || cell < 0) return 1;

  std::vector<Read> reads;
  std::size_t largest = 0;
  std::ifstream plan(argv[3]);
  char archive;
  long long offset;
  std::size_t length;
  while (plan >> archive >> offset >> length) {
    reads.push_back({archive == 'P' ? portal : cell, static_cast<off_t>(offset), length});
    largest = std::max(largest, length);
  }

  std::vector<std::uint8_t> buffer(largest);
  std::size_t total = 0;
  for (const Read& r : reads) {
    const ssize_t n = ::pread(r.fd, buffer.data(), r.length, r.offset);
    if (n > 0) total += static_cast<std::size_t>(n);
  }

  const std::vector<std::uint8_t> preview(std::strtoull(argv[5], nullptr, 10), 0x80);
  const int out = ::open(argv[4], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0 || !write_all(out, preview.data(), preview.size()) || ::close(out) != 0) return 1;
  std::printf("%zu reads, %zu bytes read, %zu preview bytes written\n", reads.size(), total, preview.size());
  return 0;
}
