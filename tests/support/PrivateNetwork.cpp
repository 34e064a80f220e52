/*
 * Moves the calling thread to a fresh network namespace, then switches its loopback interface on
 * through a throwaway socket. The socket must be made after unshare, since it belongs to the
 * namespace it was created in.
 */
#include "PrivateNetwork.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
bool fail(QString *error, const char *step) {
    if (error)
        *error = QStringLiteral("%1: %2").arg(QLatin1String(step),
                                              QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}
} // namespace

bool PrivateNetwork::enter(QString *error) {
    if (::unshare(CLONE_NEWNET) != 0)
        return fail(error, "unshare(CLONE_NEWNET)");
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(error, "socket");
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // Read first, so the flags already set are kept.
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (ok) {
        request.ifr_flags = short(request.ifr_flags | IFF_UP | IFF_RUNNING);
        ok = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    // close may change errno, which fail still needs for its text.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok || fail(error, "bringing the loopback up");
}
