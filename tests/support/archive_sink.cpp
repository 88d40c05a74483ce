/*
 * Turns a file's raw bytes into the stored form a sink takes, running compress_lrs only when
 * compress is set.
 */
#include "archive_sink.hpp"

#include "lrs_compressor.hpp"

namespace tarnvale::testing {

StoredFile store_file(std::uint32_t id, std::vector<std::uint8_t> data, bool compress) {
  return {id, compress ? compress_lrs(data) : std::move(data), compress};
}

}  // namespace tarnvale::testing
