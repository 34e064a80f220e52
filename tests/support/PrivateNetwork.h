// A network of the test's own: moves the calling thread, and every thread it starts from
// then on, into a new network namespace whose loopback interface is up. A test may then
// listen on a fixed port (a CDN node's port 80) without meeting other test runs on the
// machine. Needs root; call it before any thread that uses the network is started.
#pragma once

#include <QString>

namespace PrivateNetwork {
// False (with the reason in `error`) when the namespace or the loopback could not be had.
bool enter(QString *error = nullptr);
} // namespace PrivateNetwork
