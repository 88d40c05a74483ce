#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>

#include "cli.hpp"
#include "tarnvale/tools/run_error.hpp"
#include "tarnvale/dat/surface_decode.hpp"

namespace surface_dump {

// Where the preview goes when no path is given: a scratch directory, with
// the DID as eight upper-case hexadecimal digits in the file name.
std::filesystem::path default_preview_path(std::uint32_t did);

// Writes the surface as a binary PPM (P6, maximum 255, alpha dropped) at
// path, creating missing parent directories, then prints the two preview
// lines on out. The lines appear only after a complete write.
tarnvale::tools::RunResult<void> write_preview(const std::filesystem::path& path, const tarnvale::DecodedSurface& surface,
                                               std::ostream& out);

// The preview stage of a run: nothing at all with --no-preview, otherwise
// the preview at --preview or at the default path.
tarnvale::tools::RunResult<void> preview_stage(const Cli& cli, std::uint32_t did, const tarnvale::DecodedSurface& surface,
                                               std::ostream& out);

}  // namespace surface_dump
