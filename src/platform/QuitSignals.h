// The session's requests to end the program (SIGTERM, SIGINT, SIGHUP) run the program's own
// quit from the event loop, as the menu's quit does, so what quitting saves and reports still
// happens.
#pragma once

#include <functional>

namespace QuitSignals {

// Installs the handlers (once per process; later calls only replace `quit`). `quit` runs on
// the thread of the application object, never inside the signal handler. Returns false when
// the handlers could not be installed. Each handler fires once: a second signal of the same
// kind ends the program at once, for a quit that does not end.
bool install(std::function<void()> quit);

} // namespace QuitSignals
