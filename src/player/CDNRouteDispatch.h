// The dispatch loop of the tracks: asks the dispatch domains in turn, from the track's
// next-domain index, for a stream URL (at most three attempts). It works on values taken from
// the track on the main thread and hands back what the track takes over there.
#pragma once

#include "player/CDNDispatchQueue.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class CDNRouteDispatch {
public:
    struct Input {
        QStringList domains;
        QString sourcePath; // the current source's path, joined to a domain
        QString guid;       // the device GUID; empty when there is none
        int nextDomainIndex = 0;
        QStringList excludedHosts;  // CDN hosts that failed before; "&svrip=" when any
        bool readsNodeInfo = false; // takes "isothercdn", the node and the "uuid=" pair
        QString videoId;            // passed along to the dispatch client only
        QString videoName;

        // The same dispatch: every field alike.
        friend bool operator==(const Input &, const Input &) = default;
    };
    struct Result {
        QString routeURL; // the route of the last attempt
        int nextDomainIndex = 0;
        // Set when an attempt changed it: the URL of a successful answer, or an empty
        // URL after a failure record.
        std::optional<QUrl> streamURL;
        bool succeeded = false;
        // Of a successful answer when the input reads node info; the node and the "uuid="
        // pair only for the service's own CDN, the pair only when the answer has one.
        std::optional<bool> isOtherCDN;
        std::optional<QString> nodeip;
        std::optional<QString> uuid;

        QUrl answeredURL() const { return succeeded ? streamURL.value_or(QUrl()) : QUrl(); }
    };
    using Completion = std::function<void(const Result &)>;

    static constexpr const char *kGuidParameter = "guid";
    static constexpr const char *kExcludedHostsParameter = "svrip";
    static constexpr int kLastAttemptIndex = 2;

    // Runs the loop on the calling thread (a dispatch thread: it blocks).
    static Result startRouteCDN(const Input &input);
    // Runs the loop on a dispatch thread; `completion` runs on the main thread, unless the
    // application quits first. Stopping `ticket` ends the loop before its next attempt
    // (and cancels the attempt in flight); the completion still runs.
    static void start(Input input, Completion completion,
                      std::shared_ptr<CDNDispatchQueue::Ticket> ticket = {});

    // `url` with "name=value" appended: after "&" when it has a query already, else after
    // "?" (a path without one would otherwise swallow the pair into its last segment).
    static QString withQueryPair(const QString &url, const char *name, const QString &value);
    // `url` followed by the "guid" pair (present even when `guid` is empty).
    static QString withGuid(const QString &url, const QString &guid);
    // `text` followed, when there are hosts, by "&svrip=" and the hosts joined by ",".
    static QString withExcludedHosts(const QString &text, const QStringList &hosts);

    // The wait after a failed attempt, 1000 ms unless a test shortens it.
    static void setRetryWaitMs(int ms);
    static int retryWaitMs();
};
