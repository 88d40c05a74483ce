// The tool's decoding stage on an archive made of fuzzed records. The input
// holds three u16 lengths, then a Surface, a SurfaceTexture, a Texture and,
// in the rest, a Palette, stored under the identifiers the seeds link
// together. Every outcome is a decoded surface of consistent size or a run
// error.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "archive_builder.hpp"
#include "dxt_fuzz_limit.hpp"
#include "tarnvale/dat/dat_database.hpp"
#include "tarnvale/dat/surface_decode.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the next chunk of the given length (or what is left).
Bytes take(const std::uint8_t*& at, const std::uint8_t* end, std::size_t length) {
  const std::size_t n = std::min<std::size_t>(length, static_cast<std::size_t>(end - at));
  Bytes chunk(at, at + n);
  at += n;
  return chunk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  std::uint16_t lengths[3];
  std::memcpy(lengths, data, 6);
  const std::uint8_t* at = data + 6;
  const std::uint8_t* end = data + size;
  tarnvale::testing::ArchiveBuilder builder({256, 61, false, 1});
  builder.add(0x08000001, take(at, end, lengths[0]));
  builder.add(0x05000001, take(at, end, lengths[1]));
  const Bytes texture = take(at, end, lengths[2]);
  if (const auto t = tarnvale::Texture::unpack(texture); t && is_large_accepted_dxt(*t)) return 0;
  builder.add(0x06000001, texture, true);
  builder.add(0x04000001, take(at, end, size));

  static const int fd = memfd_create("decode_stage", 0);
  const Bytes image = builder.build().bytes;
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, image.data(), image.size(), 0) != static_cast<ssize_t>(image.size())) return 0;
  const auto portal = tarnvale::DatDatabase::open("/proc/self/fd/" + std::to_string(fd));
  if (!portal) __builtin_trap();  // the builder wrote a sound archive

  const auto decoded = tarnvale::decode_surface(*portal, 0x08000001);
  if (!decoded) {
    if (decoded.error().messages().empty()) __builtin_trap();
    return 0;
  }
  if (decoded->pixels.size() != std::size_t{decoded->width} * decoded->height * 4) __builtin_trap();
  if (decoded->solid && (decoded->width != 1 || decoded->height != 1)) __builtin_trap();
  return 0;
}
