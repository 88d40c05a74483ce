/*
 * Builds I/O errors from an errno code with its system message, or for input that ended early,
 * with code 0.
 */
#include "tarnvale/dat/io_error.hpp"

#include <system_error>

namespace tarnvale {

IoError IoError::from_errno(int code) { return {code, std::generic_category().message(code)}; }

IoError IoError::unexpected_eof() { return {0, "failed to fill whole buffer"}; }

}  // namespace tarnvale
