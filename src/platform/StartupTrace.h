// Where the client's own start-up time goes. With VYROTV_STARTUP_TRACE set, each milestone
// of the launch is printed to stderr as "startup: <ms> <milestone>". The times count from
// the launch when the variable holds its wall-clock time in nanoseconds since the epoch
// (`VYROTV_STARTUP_TRACE=$(date +%s%N) VyroTV`), otherwise from the first milestone. Without
// the variable a milestone costs one test of a flag.
#pragma once

namespace StartupTrace {

bool isEnabled();
// Prints the milestone with the time since the launch.
void mark(const char *milestone);

} // namespace StartupTrace
