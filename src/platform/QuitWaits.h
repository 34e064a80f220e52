// The waits the program's end makes for work still under way (a media core's start, the
// dispatch threads, the network thread, the keyring's last changes), run in one place, each
// within its own bound and all within one: what is still running then is left to the end.
#pragma once

#include <functional>

namespace QuitWaits {
// Every wait together, at most.
constexpr int kBoundMs = 10000;

// Where a wait runs among those added: after them, or ahead of them (what matters most to
// the user, such as the keyring's last changes).
enum class Order { Last, First };
// `wait(ms)` waits at most `ms` for its work to end and says whether it did. Waits run in
// their order, each given the smaller of `maxMs` and what is left of kBoundMs. Main thread.
void add(const char *what, int maxMs, std::function<bool(int ms)> wait, Order order = Order::Last);
// Runs the waits added and not run yet, within `boundMs` together. The program's main calls
// it once its event loop has ended; the application object's end runs it too (for programs
// that do not).
void runAll(int boundMs = kBoundMs);
} // namespace QuitWaits
