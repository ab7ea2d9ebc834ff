#pragma once

// A fault a reliability test asks the save layer for, through the environment variable
// LOGHAUL_FAULT; off (and free) when it is not set:
//   kill-at-rename:N   the process is killed (SIGKILL) just before its Nth rename of a save
//   kill-at-fsync:N    ... just before its Nth fsync (a file's or, after the rename, its folder's)
//   disk-full-at-write:N   from its Nth write of a save on, every write fails with ENOSPC
// Counted over all saves of the process, from 1. tests/reliability/ drives it (docs/reliability.md).

namespace platform::savefault {

enum class Step { Write, Fsync, Rename };

// Called just before each step of a save. Kills the process when asked to; otherwise returns the
// errno the step must fail with, or 0 to go on.
int before(Step step, const char* file);

}  // namespace platform::savefault
