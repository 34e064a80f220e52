// A slow keyring for tests: a socket in front of the test's D-Bus session bus that passes
// every byte on both ways, except that, while holding, the calls a client makes to the
// Secret Service (the real keyring daemon behind the bus) wait before they go on: until
// release(), or at most a given time after they came. A client sees a keyring that answers
// only after seconds, as one does while its unlock prompt is open. Calls behind a held
// one on the same connection wait with it, so a connection's order is kept.
//
// A client uses it through its address as DBUS_SESSION_BUS_ADDRESS (set before the client
// first connects to the session bus).
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class SlowKeyringBus {
public:
    SlowKeyringBus();
    ~SlowKeyringBus();
    SlowKeyringBus(const SlowKeyringBus &) = delete;
    SlowKeyringBus &operator=(const SlowKeyringBus &) = delete;

    // Listens in front of the bus that DBUS_SESSION_BUS_ADDRESS names now; false when that
    // is no Unix socket address or the socket cannot be made.
    bool start();
    // The address clients connect to; the bus's own address, for a client that must not be
    // slowed.
    QString address() const { return m_address; }
    QString busAddress() const { return m_busAddress; }

    // From now on each call to the Secret Service waits until release(), or `maxMs` after
    // it came.
    void hold(int maxMs);
    // Lets every waiting call go on, and stops holding.
    void release();
    // Calls to the Secret Service waiting now, and those passed on to the bus since hold().
    int heldCalls() const { return m_held; }
    int passedCalls() const { return m_passed; }
    // While refusing, each call to the Secret Service that comes fails: the service
    // answers it with an error (it is passed on as a call of a method it does not have).
    void setRefusing(bool refusing);

private:
    struct Loop;
    void wake();

    QTemporaryDir m_dir;
    QString m_address;
    QString m_busAddress;
    std::unique_ptr<Loop> m_loop;
    std::thread m_thread;
    std::atomic<int> m_held{0};
    std::atomic<int> m_passed{0};
};
