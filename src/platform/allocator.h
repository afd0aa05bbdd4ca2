#pragma once

namespace chazhao {

// Called once at start-up. The content scans free and take again the same few hundred
// kilobytes for every file on every worker; by default the C library hands such memory back
// to the system each time and faults it in again for the next file, which cost a workbook
// scan a sixth of its time, mostly in system calls. Kept instead, it serves the next file (the
// peak stays what it was).
void keep_freed_memory_for_reuse();

// Hands back to the system the freed memory that is kept so, in every thread's heap: for a
// worker that has read a large file and may now wait, or end, while others read.
void give_back_freed_memory();

}  // namespace chazhao
