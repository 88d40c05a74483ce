#pragma once

#include <expected>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace surface_dump {

// The parsed command line.
struct Cli {
  std::string did;  // hexadecimal, converted by parse_hex
  std::filesystem::path portal_dat;
  std::filesystem::path cell_dat;
  std::string landblock;  // hexadecimal, converted by parse_hex and cut to 16 bits
  bool sample_uses = false;
  std::optional<std::filesystem::path> preview;
  bool no_preview = false;
};

// Parses the arguments. A help request prints the options on out; a usage
// error prints its message and the usage on err. Either way the result is
// the exit status to end the process with (0 for help, 2 for a usage error).
std::expected<Cli, int> parse_command_line(int argc, const char* const* argv, std::ostream& out,
                                           std::ostream& err);

}  // namespace surface_dump
