#pragma once

namespace tarnvale::workbench {

// The workbench allocates and frees buffers of up to tens of MiB over and
// over (records, decoded images, tables). By default the C library returns
// such memory to the system at once and maps it again for the next buffer,
// a page fault for every 4 KiB each time; kept for reuse, the same memory
// serves the next buffer. The peak stays what the work needs at once. The
// setting is the process's: the program makes it at its start, the Python
// module when it is imported.
void keep_freed_memory();

}  // namespace tarnvale::workbench
