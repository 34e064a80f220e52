/*
 * Relays between D-Bus clients and the session bus on one thread that polls all the sockets.
 * Client bytes gather in a connection's `incoming`, are cut into authentication lines and whole
 * messages, wait in a queue and go on to the bus in order; bytes from the bus go back unparsed.
 * The callers' side reaches the thread through flags under a mutex and an eventfd that ends the
 * poll, and reads its results from two atomic counters. start() must succeed before clients
 * connect, and the destructor joins the thread before the sockets close.
 */
#include "SlowKeyringBus.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A Unix socket address: a path, or a name in the abstract namespace.
struct SocketAddress {
    std::string name;
    bool abstract = false;
};

// The first Unix socket address of a D-Bus address list ("unix:path=...,guid=...;...").
bool parseBusAddress(const QString &text, SocketAddress *out) {
    for (const QString &address : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!address.startsWith(QLatin1String("unix:")))
            continue;
        // Past "unix:" come key=value pairs: "unix:path=/run/bus,guid=1" gives the name "/run/bus"
        // and skips the guid.
        for (const QString &pair : address.mid(5).split(QLatin1Char(','))) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            const QString key = pair.left(eq);
            if (key != QLatin1String("path") && key != QLatin1String("abstract"))
                continue;
            // Values in a D-Bus address are percent-encoded: "%20" must become a space before the
            // name is used.
            out->name = QByteArray::fromPercentEncoding(pair.mid(eq + 1).toLatin1()).toStdString();
            out->abstract = key == QLatin1String("abstract");
            return true;
        }
    }
    return false;
}

socklen_t fill(sockaddr_un *sa, const SocketAddress &address) {
    std::memset(sa, 0, sizeof *sa);
    sa->sun_family = AF_UNIX;
    const size_t offset = address.abstract ? 1 : 0;
    const size_t n = std::min(address.name.size(), sizeof sa->sun_path - 1 - offset);
    std::memcpy(sa->sun_path + offset, address.name.data(), n);
    // The length tells the kernel where the name ends. An abstract name has a zero byte in front
    // and none behind, since each counted byte belongs to it; a path counts its closing zero. With
    // sun_path at offset 2, abstract "bus" gives 2 + 1 + 3 = 6 and the path "/tmp/bus" gives 2 + 8
    // + 1 = 11.
    return socklen_t(offsetof(sockaddr_un, sun_path) + offset + n + (address.abstract ? 0 : 1));
}

void setNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

quint32 read32(const std::string &m, size_t pos, bool little) {
    // Through quint8 first: a plain char above 0x7f may be negative and would fill the upper bits
    // with ones.
    const auto b = [&m, pos](size_t i) { return quint32(quint8(m[pos + i])); };
    return little ? b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24
                  : b(3) | b(2) << 8 | b(1) << 16 | b(0) << 24;
}

size_t align(size_t pos, size_t to) {
    // Rounds up to a multiple of `to`: align(17, 8) is 24, while align(16, 8) stays 16.
    return (pos + to - 1) / to * to;
}

// The length of the whole message at the start of `m`, or 0 while its header is incomplete.
size_t messageLength(const std::string &m) {
    // The fixed part of a header is 16 bytes: the byte order first, the body's length at 4 and the
    // length of the header fields at 12.
    if (m.size() < 16)
        return 0;
    const bool little = m[0] == 'l';
    const size_t fields = read32(m, 12, little);
    // The body starts on an 8-byte boundary, and the padding is not in either length: 110 bytes of
    // fields and a body of 20 give align(126, 8) + 20 = 148.
    return align(16 + fields, 8) + read32(m, 4, little);
}

// Where the name of the method called starts in the whole message `m` when it is a call
// to the Secret Service (one of its interfaces, or an object of its tree: properties are
// read through the standard one); 0 for any other message.
size_t secretServiceMethod(const std::string &m) {
    // Type 1 is a method call; replies, errors and signals are never held.
    if (quint8(m[1]) != 1)
        return 0;
    const bool little = m[0] == 'l';
    const size_t end = 16 + read32(m, 12, little);
    std::string path, interface;
    // Zero can mean "none", because the fixed header fills the first 16 bytes and no name can
    // start there.
    size_t method = 0;
    for (size_t pos = 16; pos < end && pos < m.size();) {
        // Each header field starts on an 8-byte boundary: a code, a signature with its length and
        // closing zero, then a value laid out as the signature says.
        pos = align(pos, 8);
        if (pos + 2 > end)
            break;
        const int code = quint8(m[pos++]);
        const size_t signatureLength = quint8(m[pos++]);
        const std::string signature = m.substr(pos, signatureLength);
        pos += signatureLength + 1;
        if (signature == "s" || signature == "o") {
            pos = align(pos, 4);
            const size_t length = read32(m, pos, little);
            const std::string text = m.substr(pos + 4, length);
            // Steps over the length word, the text and its closing zero, so the text's start is
            // found by going back. With the length word at 40 and a name of 4 letters, `pos`
            // becomes 49 and `method` 49 - 4 - 1 = 44.
            pos += 4 + length + 1;
            if (code == 1)
                path = text;
            else if (code == 2)
                interface = text;
            else if (code == 3 && length > 0)
                method = pos - length - 1;
        } else if (signature == "u") {
            pos = align(pos, 4) + 4;
        } else if (signature == "g") {
            // A signature value has a one-byte length and a closing zero, hence the 2.
            pos += quint8(m[pos]) + 2;
        } else {
            // The size of another type of value is not known here, so the walk stops and the names
            // found so far decide.
            break;
        }
    }
    const bool secret = interface.rfind("org.freedesktop.Secret.", 0) == 0 ||
                        path.rfind("/org/freedesktop/secrets", 0) == 0;
    return secret ? method : 0;
}

struct Waiting {
    std::string bytes;
    bool secret = false;
    // The arrival time for what need not wait, or the end of the longest hold.
    Clock::time_point due;
    size_t method = 0; // where the called method's name starts
};

// One client and the bus connection opened for it alone. Both sockets are non-blocking, so `toBus`
// and `toClient` keep what could not be written yet.
struct Connection {
    int client = -1;
    int bus = -1;
    bool authenticated = false; // the client has sent BEGIN: messages follow
    std::string incoming;       // from the client, not yet a whole line or message
    std::deque<Waiting> waiting;
    std::string toBus;
    std::string toClient;
};

} // namespace

// What the relay thread works on. Once it runs, `connections` belongs to run() alone, and the
// commands from `holding` to `stop` are touched only under the mutex.
struct SlowKeyringBus::Loop {
    SocketAddress bus;
    int listener = -1;
    int wakeFd = -1;
    std::mutex mutex; // guards the commands below
    bool holding = false;
    bool refusing = false;
    int maxMs = 0;
    bool stop = false;
    std::vector<Connection> connections;

    ~Loop() {
        closeAll();
        if (listener >= 0)
            ::close(listener);
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    void closeAll() {
        for (Connection &c : connections) {
            ::close(c.client);
            ::close(c.bus);
        }
        connections.clear();
    }

    void accept() {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0)
            return;
        // Each client gets a bus connection of its own, so its authentication and serial numbers
        // pass through unchanged. If the bus cannot be reached, the client is closed.
        const int upstream = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un sa;
        const socklen_t length = fill(&sa, bus);
        if (upstream < 0 || ::connect(upstream, reinterpret_cast<sockaddr *>(&sa), length) != 0) {
            ::close(client);
            if (upstream >= 0)
                ::close(upstream);
            return;
        }
        // Set after connect, which may wait; later reads and writes must not, as one thread serves
        // every connection.
        setNonBlocking(upstream);
        Connection c;
        c.client = client;
        c.bus = upstream;
        connections.push_back(std::move(c));
    }

    // Splits what the client sent into the authentication lines (passed on as each line is
    // whole) and whole messages, each of which waits behind the ones before it.
    void takeFromClient(Connection &c, bool holdingNow, int holdMs) {
        const Clock::time_point now = Clock::now();
        // The handshake is text lines up to BEGIN. Binary messages may follow in the same read, so
        // the rest stays in `incoming` for the loop below. The zero byte a client sends first
        // travels with its first line.
        while (!c.authenticated) {
            const size_t end = c.incoming.find("\r\n");
            if (end == std::string::npos)
                return;
            const std::string line = c.incoming.substr(0, end + 2);
            c.incoming.erase(0, end + 2);
            c.authenticated = line == "BEGIN\r\n";
            c.waiting.push_back({line, false, now, 0});
        }
        // An incomplete message stays in `incoming` until a later read completes it.
        for (size_t length = messageLength(c.incoming); length > 0 && c.incoming.size() >= length;
             length = messageLength(c.incoming)) {
            Waiting w{c.incoming.substr(0, length), false, now, 0};
            c.incoming.erase(0, length);
            // Searched in the copy, so the offset stays right after the bytes have left
            // `incoming`.
            w.method = secretServiceMethod(w.bytes);
            w.secret = w.method > 0;
            if (w.secret && holdingNow)
                w.due = now + std::chrono::milliseconds(holdMs);
            c.waiting.push_back(std::move(w));
        }
    }

    // Moves the messages whose time has come, in order, to the bus's side; counts the
    // Secret Service's calls left waiting, and gives the time until the next one is due
    // (-1: none waits).
    int release(Connection &c, bool holdingNow, bool refusingNow, int &held,
                std::atomic<int> &passed) {
        const Clock::time_point now = Clock::now();
        while (!c.waiting.empty()) {
            Waiting &w = c.waiting.front();
            // Only a held call stops the queue, and everything behind it stops too: of an ordinary
            // call, a held one and another ordinary one, just the first goes out. When holding
            // ends, `due` no longer matters.
            if (w.secret && holdingNow && w.due > now)
                break;
            // A method of another name (as long) that the service does not have: it answers
            // with an error.
            if (w.secret && refusingNow)
                w.bytes[w.method] = 'X';
            c.toBus += w.bytes;
            if (w.secret)
                ++passed;
            c.waiting.pop_front();
        }
        // Counts the whole queue, as further keyring calls may wait behind the first.
        for (const Waiting &w : c.waiting)
            held += w.secret;
        if (c.waiting.empty())
            return -1;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(c.waiting.front().due - now);
        // The cast rounds down, so one is added: with 0.4 ms left, poll would get 0 and spin until
        // the call is due.
        return int(left.count()) + 1;
    }

    // Reads until the socket has no more; false at the end of the stream or on a real error. What
    // was read before that is still in `out`.
    static bool readInto(int fd, std::string &out) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                out.append(buffer, size_t(n));
                continue;
            }
            if (n == 0)
                return false;
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
    }

    // Sends as much as the socket takes and leaves the rest in `data`; a full socket is no
    // failure, only a broken one is.
    static bool writeFrom(int fd, std::string &data) {
        while (!data.empty()) {
            // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE and end
            // the test process.
            const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n > 0) {
                data.erase(0, size_t(n));
                continue;
            }
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        }
        return true;
    }

    void run(std::atomic<int> &held, std::atomic<int> &passed) {
        int timeout = -1;
        for (;;) {
            // The listener is entry 0 and the wake descriptor entry 1; connection i has entries 2
            // + 2i (client) and 3 + 2i (bus), so connection 1 has 4 and 5.
            std::vector<pollfd> fds{{listener, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            for (const Connection &c : connections) {
                // POLLOUT is asked for only with data left over: an idle socket is nearly always
                // writable, and poll would return at once.
                fds.push_back({c.client, short(POLLIN | (c.toClient.empty() ? 0 : POLLOUT)), 0});
                fds.push_back({c.bus, short(POLLIN | (c.toBus.empty() ? 0 : POLLOUT)), 0});
            }
            ::poll(fds.data(), fds.size(), timeout);
            // accept() below may add a connection that has no entries yet; it is first read in the
            // next round.
            const size_t polled = connections.size(); // those with entries in `fds`
            bool holdingNow;
            bool refusingNow;
            int holdMs;
            {
                // Copied once, so that a round sees one set of commands and the lock is not held
                // during socket work.
                std::lock_guard lock(mutex);
                if (stop)
                    return;
                holdingNow = holding;
                refusingNow = refusing;
                holdMs = maxMs;
            }
            if (fds[1].revents & POLLIN) {
                eventfd_t ignored;
                // Reading sets the counter back to zero; otherwise each later poll would return at
                // once. Several wakes before this count as one.
                eventfd_read(wakeFd, &ignored);
            }
            if (fds[0].revents & POLLIN)
                accept();

            // Worked out anew each round as the shortest wait of all connections; -1 sleeps until
            // a socket or wake() stirs.
            timeout = -1;
            int waitingSecret = 0;
            const short readable = POLLIN | POLLHUP | POLLERR;
            for (size_t i = 0; i < connections.size(); ++i) {
                Connection &c = connections[i];
                const pollfd *pair = i < polled ? &fds[2 + 2 * i] : nullptr;
                bool open = true;
                if (pair && (pair[0].revents & readable)) {
                    open = readInto(c.client, c.incoming);
                    takeFromClient(c, holdingNow, holdMs);
                }
                if (open && pair && (pair[1].revents & readable))
                    open = readInto(c.bus, c.toClient);
                const int next = release(c, holdingNow, refusingNow, waitingSecret, passed);
                if (next >= 0)
                    timeout = timeout < 0 ? next : std::min(timeout, next);
                if (!open || !writeFrom(c.bus, c.toBus) || !writeFrom(c.client, c.toClient)) {
                    ::close(c.client);
                    ::close(c.bus);
                    // Only marked here and erased after the loop, so that the indexes keep
                    // matching `fds`.
                    c.client = c.bus = -1;
                }
            }
            std::erase_if(connections, [](const Connection &c) { return c.client < 0; });
            // Published after the full pass, so heldCalls() does not see a partial sum.
            held = waitingSecret;
        }
    }
};

SlowKeyringBus::SlowKeyringBus() : m_loop(std::make_unique<Loop>()) {}

SlowKeyringBus::~SlowKeyringBus() {
    // There is a thread to stop only if start() succeeded.
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_loop->mutex);
            m_loop->stop = true;
        }
        // The thread may sleep in poll with no time limit and would not see `stop` otherwise.
        wake();
        m_thread.join();
    }
}

bool SlowKeyringBus::start() {
    // Must be read before the variable is pointed at address(), or the relay would connect to
    // itself.
    m_busAddress = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!m_dir.isValid() || !parseBusAddress(m_busAddress, &m_loop->bus))
        return false;
    const SocketAddress own{m_dir.filePath(QStringLiteral("bus")).toStdString(), false};
    m_loop->listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    m_loop->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    sockaddr_un sa;
    const socklen_t length = fill(&sa, own);
    if (m_loop->listener < 0 || m_loop->wakeFd < 0 ||
        ::bind(m_loop->listener, reinterpret_cast<sockaddr *>(&sa), length) != 0 ||
        ::listen(m_loop->listener, 16) != 0)
        return false;
    m_address = QStringLiteral("unix:path=") + QString::fromStdString(own.name);
    // Started last: the thread reads the bus address and both descriptors without the lock.
    m_thread = std::thread([this] { m_loop->run(m_held, m_passed); });
    return true;
}

void SlowKeyringBus::hold(int maxMs) {
    {
        std::lock_guard lock(m_loop->mutex);
        m_loop->holding = true;
        m_loop->maxMs = maxMs;
    }
    m_passed = 0;
    wake();
}

void SlowKeyringBus::release() {
    {
        std::lock_guard lock(m_loop->mutex);
        m_loop->holding = false;
    }
    // Ends a poll that might otherwise sleep until the next call is due.
    wake();
}

// Needs no wake: the flag is read when a call leaves the queue, so it also applies to one that was
// already waiting.
void SlowKeyringBus::setRefusing(bool refusing) {
    std::lock_guard lock(m_loop->mutex);
    m_loop->refusing = refusing;
}

void SlowKeyringBus::wake() {
    // Before start() there is no descriptor and nothing to wake.
    if (m_loop->wakeFd >= 0)
        eventfd_write(m_loop->wakeFd, 1);
}
