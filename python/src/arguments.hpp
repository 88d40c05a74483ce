#pragma once

#include "archive.hpp"

namespace tarnvale::python {

// The number of workers for jobs: 0 is one per core, as the tools default
// to; like --jobs, at most 1024. Anything else raises ValueError.
unsigned jobs_of(int jobs);

// The archives given as a portal and a cell archive: one of the other kind
// raises DatError with the text the tools print for it.
void check_roles(const GivenArchive& portal, const GivenArchive* cell);

}  // namespace tarnvale::python
