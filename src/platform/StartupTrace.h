// Where the client's start-up time goes: with VYROTV_STARTUP_TRACE set, each milestone of the
// launch goes to stderr as "startup: <ms> <cpu ms> <milestone>" (wall time since the launch and
// the processor time of all threads). Without the variable a milestone costs one flag test.
#pragma once

namespace StartupTrace {

bool isEnabled();
// Prints the milestone with the time since the launch: since the wall-clock time in
// VYROTV_STARTUP_TRACE (`$(date +%s%N)`), else (say "1") since the first milestone.
void mark(const char *milestone);

} // namespace StartupTrace
