// Where the client's own start-up time goes. With VYROTV_STARTUP_TRACE set, each milestone
// of the launch is printed to stderr as "startup: <ms> <cpu ms> <milestone>": the time since
// the launch, and the processor time the process has used so far, all threads together
// (which a loaded machine stretches less). The times count from the launch when the
// variable holds its wall-clock time in nanoseconds since the epoch
// (`VYROTV_STARTUP_TRACE=$(date +%s%N) VyroTV`), otherwise (`VYROTV_STARTUP_TRACE=1`) from
// the first milestone. Without the variable a milestone costs one test of a flag.
#pragma once

namespace StartupTrace {

bool isEnabled();
// Prints the milestone with the time since the launch.
void mark(const char *milestone);

} // namespace StartupTrace
