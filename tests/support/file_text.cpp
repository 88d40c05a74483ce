/*
 * Reads a whole file into a string in binary mode, leaving line endings unchanged.
 */
#include "file_text.hpp"

#include <fstream>
#include <iterator>

namespace tarnvale::testing {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace tarnvale::testing
