/*
 * Works out the reachability status by asking the kernel for its links and default routes and
 * picking the best route whose interface is usable. Two kinds of socket are involved: a
 * short-lived blocking one for each dump, and a long-lived non-blocking one that start()
 * subscribes to change events. An event carries no state into the result; it only makes
 * readEvents() run the same full read again and report when the outcome differs from the last one.
 */
#include "platform/NetlinkReachabilitySource.h"

#include <QFileInfo>
#include <QHash>
#include <QSocketNotifier>

#include <cerrno>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

struct Link {
    QString name;
    unsigned flags = 0;
};

// One entry per outgoing interface, so a multipath route yields several entries with the same
// metric and family.
struct DefaultRoute {
    int ifindex = 0;
    quint32 metric = 0;
    int family = 0;
};

// One dump request over its own blocking socket; `handle` sees every message of the
// answer. Answers false when the kernel could not be asked or answered an error.
template <typename Handle> bool dump(quint16 type, unsigned char family, Handle handle) {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return false;
    // A kernel that never answers must not hang the main thread.
    timeval timeout{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    // The body must follow the header directly, as the kernel reads both from one block. The
    // length counts the 16-byte header and the 1-byte body without tail padding, so 17 bytes are
    // sent.
    struct {
        nlmsghdr header;
        rtgenmsg body;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtgenmsg));
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.rtgen_family = family;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr *>(&kernel),
                 sizeof kernel) < 0) {
        ::close(fd);
        return false;
    }

    alignas(nlmsghdr) char buffer[32768];
    // Becomes true only when the closing NLMSG_DONE arrives. On a false result the handler may
    // already have seen part of the answer.
    bool ok = false;
    for (bool done = false; !done;) {
        // An answer spans several reads, and one read may hold several messages, so the outer loop
        // runs until the end marker and the inner one walks the buffer.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // The receive timeout also lands here, as a negative result with EAGAIN, and ends the dump
        // as failed.
        if (n <= 0)
            break;
        int left = int(n);
        for (auto *h = reinterpret_cast<nlmsghdr *>(buffer); NLMSG_OK(h, left);
             h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_type == NLMSG_DONE) {
                ok = done = true;
                break;
            }
            if (h->nlmsg_type == NLMSG_ERROR) {
                done = true;
                break;
            }
            handle(h);
        }
    }
    ::close(fd);
    return ok;
}

QHash<int, Link> readLinks() {
    QHash<int, Link> links;
    dump(RTM_GETLINK, AF_UNSPEC, [&](const nlmsghdr *h) {
        if (h->nlmsg_type != RTM_NEWLINK)
            return;
        const auto *info = static_cast<const ifinfomsg *>(NLMSG_DATA(h));
        Link link;
        link.flags = info->ifi_flags;
        // Counts the attribute bytes behind the fixed ifinfomsg part. RTA_NEXT lowers it at each
        // step and RTA_OK stops the walk once no whole attribute is left.
        int len = int(IFLA_PAYLOAD(h));
        for (auto *a = IFLA_RTA(info); RTA_OK(a, len); a = RTA_NEXT(a, len)) {
            if (a->rta_type == IFLA_IFNAME)
                link.name = QString::fromUtf8(static_cast<const char *>(RTA_DATA(a)));
        }
        links.insert(info->ifi_index, link);
    });
    return links;
}

QList<DefaultRoute> readDefaultRoutes() {
    QList<DefaultRoute> routes;
    dump(RTM_GETROUTE, AF_UNSPEC, [&](const nlmsghdr *h) {
        if (h->nlmsg_type != RTM_NEWROUTE)
            return;
        const auto *rt = static_cast<const rtmsg *>(NLMSG_DATA(h));
        // A destination prefix of length 0 matches every address, which makes the route a default
        // one. Requiring RTN_UNICAST drops default entries that refuse or discard traffic, such as
        // unreachable and blackhole routes.
        if (rt->rtm_dst_len != 0 || rt->rtm_type != RTN_UNICAST)
            return;
        // This header field is only 8 bits wide. A table number such as 1000 does not fit, so the
        // 32-bit RTA_TABLE attribute, when present, replaces it.
        quint32 table = rt->rtm_table;
        // Stays 0 when the route has no RTA_PRIORITY attribute, which ranks it ahead of routes
        // with a higher metric.
        quint32 metric = 0;
        QList<int> interfaces;
        int len = int(RTM_PAYLOAD(h));
        for (auto *a = RTM_RTA(rt); RTA_OK(a, len); a = RTA_NEXT(a, len)) {
            switch (a->rta_type) {
            case RTA_TABLE:
                table = *static_cast<const quint32 *>(RTA_DATA(a));
                break;
            case RTA_PRIORITY:
                metric = *static_cast<const quint32 *>(RTA_DATA(a));
                break;
            case RTA_OIF:
                interfaces << *static_cast<const int *>(RTA_DATA(a));
                break;
            case RTA_MULTIPATH: {
                int left = int(RTA_PAYLOAD(a));
                // Hops vary in size, since rtnh_len includes the attributes nested in each. The
                // condition stops at a hop that is cut short or claims more than is left. In the
                // step, the remaining length must be lowered before the pointer moves, because it
                // uses the length of the hop just handled.
                for (auto *hop = static_cast<const rtnexthop *>(RTA_DATA(a));
                     left >= int(sizeof(rtnexthop)) && hop->rtnh_len >= sizeof(rtnexthop) &&
                     int(hop->rtnh_len) <= left;
                     left -= RTNH_ALIGN(hop->rtnh_len), hop = RTNH_NEXT(hop))
                    interfaces << hop->rtnh_ifindex;
                break;
            }
            default:
                break;
            }
        }
        // Checked only after the attribute walk, because RTA_TABLE may have changed the table
        // number.
        if (table != RT_TABLE_MAIN)
            return;
        for (int ifindex : std::as_const(interfaces))
            routes << DefaultRoute{ifindex, metric, rt->rtm_family};
    });
    return routes;
}

} // namespace

NetlinkReachabilitySource::NetlinkReachabilitySource(QObject *parent)
    : ReachabilitySource(parent) {}

NetlinkReachabilitySource::~NetlinkReachabilitySource() {
    stop();
}

ReachabilityStatus NetlinkReachabilitySource::currentStatus(const QString &sysClassNet) {
    const QHash<int, Link> links = readLinks();
    // Points into the routes list below, which therefore must not change while this is in use.
    const DefaultRoute *best = nullptr;
    const QList<DefaultRoute> routes = readDefaultRoutes();
    // With eth0 at metric 100 and wlan0 at 600, eth0 wins. If its cable is pulled it loses
    // IFF_RUNNING although it is still IFF_UP, so it is skipped and wlan0 is chosen.
    for (const DefaultRoute &route : routes) {
        const auto link = links.constFind(route.ifindex);
        if (link == links.cend() || !(link->flags & IFF_UP) || !(link->flags & IFF_RUNNING))
            continue;
        // The lowest metric wins, as it does for the kernel; IPv4 before IPv6 on a tie.
        if (!best || route.metric < best->metric ||
            (route.metric == best->metric && route.family == AF_INET && best->family != AF_INET))
            best = &route;
    }
    ReachabilityStatus status;
    if (!best)
        return status;
    status.online = true;
    status.interfaceName = links.value(best->ifindex).name;
    // "wireless" appears with the wireless extensions, "phy80211" with every cfg80211 driver.
    const QString device = sysClassNet + '/' + status.interfaceName;
    status.wifi =
        QFileInfo::exists(device + "/wireless") || QFileInfo::exists(device + "/phy80211");
    return status;
}

// Subscribes first and reads the status second, so a change that happens during the read is still
// waiting as an event afterwards. Calling it again keeps the open socket and simply reports the
// current status once more.
void NetlinkReachabilitySource::start() {
    if (m_fd < 0) {
        m_fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE | RTMGRP_IPV4_IFADDR |
                          RTMGRP_IPV6_IFADDR;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0) {
            m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this,
                    &NetlinkReachabilitySource::readEvents);
        } else if (m_fd >= 0) {
            // Without events we still report the status at start.
            ::close(m_fd);
            m_fd = -1;
        }
    }
    m_hasReported = true;
    m_last = currentStatus();
    emit statusReported(m_last);
}

// The notifier goes before the descriptor it watches is closed. Members return to their initial
// state, so repeated calls do no harm and start() can follow; the destructor relies on this too.
void NetlinkReachabilitySource::stop() {
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_hasReported = false;
}

void NetlinkReachabilitySource::readEvents() {
    // The messages only say that something changed; the status is read afresh, so an
    // overrun (ENOBUFS) loses nothing.
    alignas(nlmsghdr) char buffer[8192];
    // Drains the socket until the non-blocking read finds nothing, so a burst of messages costs
    // one status read instead of one per message.
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n > 0 || (n < 0 && (errno == EINTR || errno == ENOBUFS)))
            continue;
        break;
    }
    const ReachabilityStatus status = currentStatus();
    // Many events leave the outcome as it was, for instance a change to a route that is not the
    // best one.
    if (m_hasReported && status == m_last)
        return;
    m_hasReported = true;
    m_last = status;
    emit statusReported(m_last);
}
