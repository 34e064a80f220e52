/*
 * Asks one domain after another for a stream address and packs what the track needs into a Result.
 * start() queues the loop on a dispatch thread, startRouteCDN() runs it there, and the finished
 * Result goes back to the main thread. Everything the loop reads comes from the Input copy, apart
 * from the shared retry wait and the stop state of CDNDispatchQueue, which can end it before an
 * attempt or during a wait.
 */
#include "player/CDNRouteDispatch.h"

#include "player/CDNApi.h"
#include "player/CDNDispatchQueue.h"

#include "BaseKit/utils/Encoding.h"
#include "NetworkModel/Classes/deprecated/mapping/ModelValue.h"

#include <QJsonObject>

#include <atomic>

namespace {
constexpr char kUuidPrefix[] = "uuid=";

// Atomic because dispatch threads read it while another thread may set it.
std::atomic<int> gRetryWaitMs{1000};

// Only web streams are worth handing to the engine; anything else is a failed attempt.
QUrl webURL(const QString &text) {
    const QUrl url = QUrl::fromEncoded(Encoding::escapedURLString(text), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

// The "uuid=" pair of the first query of `info`, whole, or nothing.
std::optional<QString> uuidPair(const QString &info) {
    if (!info.contains(QLatin1Char('?')))
        return std::nullopt;
    const QStringList pieces = info.section(QLatin1Char('?'), 1, 1).split(QLatin1Char('&'));
    for (const QString &piece : pieces)
        if (piece.startsWith(QLatin1String(kUuidPrefix)))
            return piece;
    return std::nullopt;
}
} // namespace

QString CDNRouteDispatch::withQueryPair(const QString &url, const char *name,
                                        const QString &value) {
    const QChar separator = url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    return url + separator + QLatin1String(name) + QLatin1Char('=') + value;
}

QString CDNRouteDispatch::withGuid(const QString &url, const QString &guid) {
    return withQueryPair(url, kGuidParameter, guid);
}

QString CDNRouteDispatch::withExcludedHosts(const QString &text, const QStringList &hosts) {
    if (hosts.isEmpty())
        return text;
    // Always after "&": the text is a route that carries the "guid" pair already.
    return text + QLatin1Char('&') + QLatin1String(kExcludedHostsParameter) + QLatin1Char('=') +
           hosts.join(QLatin1Char(','));
}

void CDNRouteDispatch::setRetryWaitMs(int ms) {
    gRetryWaitMs = ms;
}

int CDNRouteDispatch::retryWaitMs() {
    return gRetryWaitMs;
}

CDNRouteDispatch::Result CDNRouteDispatch::startRouteCDN(const Input &input) {
    Result result;
    result.nextDomainIndex = input.nextDomainIndex;
    // A negative index starts at 0. An index above kLastAttemptIndex makes no attempt: the result
    // then has an empty route, no streamURL and the index it came with.
    for (int k = qMax(input.nextDomainIndex, 0); k <= kLastAttemptIndex; ++k) {
        // Stopped (the quit, or the track was released or dispatches again): no further attempt.
        if (CDNDispatchQueue::isStopped())
            break;
        // Fewer domains than attempts: the attempts beyond them go to the first domain.
        int position = k;
        // With two domains and a start at 0, the attempts use domains 0, 1 and 0 again. Without
        // domains the source path alone is the route, and position still follows k.
        if (!input.domains.isEmpty()) {
            position = k < input.domains.size() ? k : 0;
            result.routeURL = input.domains.at(position) + input.sourcePath;
        } else {
            result.routeURL = input.sourcePath;
        }
        // Set before the request, so a successful attempt moves the index on as well: 0 gives 1, 1
        // gives 2, 2 gives 0. The next dispatch thus starts at another attempt.
        result.nextDomainIndex = position > 1 ? 0 : position + 1;

        // The guid and the excluded hosts go into the request only; routeURL stays without them.
        const QString request =
            withExcludedHosts(withGuid(result.routeURL, input.guid), input.excludedHosts);
        const auto dic = CDNApi::getCDNDic(request, input.videoId, input.videoName, false);
        if (dic && !CDNApi::isFailure(*dic)) {
            const QString info = dic->value(QString::fromLatin1(CDNApi::kInfoKey)).toString();
            // The guid is added to the answered address too, while uuidPair() below reads info as
            // it was answered.
            const QUrl stream = info.isEmpty() ? QUrl() : webURL(withGuid(info, input.guid));
            if (stream.isValid()) {
                result.succeeded = true;
                result.streamURL = stream;
                if (input.readsNodeInfo) {
                    const bool other =
                        ModelValue(
                            dic->value(QString::fromLatin1(CDNApi::kIsOtherCDNKey)).toVariant())
                            .flag();
                    result.isOtherCDN = other;
                    if (!other) {
                        result.nodeip = stream.host();
                        result.uuid = uuidPair(info);
                    }
                }
                return result;
            }
        }
        // An empty URL, not nullopt, tells the track that an attempt failed; nullopt means none
        // was completed.
        result.streamURL = QUrl();
        // Waits after the last attempt as well; a stop or the quit cuts the wait short and ends
        // the loop.
        if (!CDNDispatchQueue::wait(retryWaitMs()))
            break;
    }
    return result;
}

void CDNRouteDispatch::start(Input input, Completion completion,
                             std::shared_ptr<CDNDispatchQueue::Ticket> ticket) {
    CDNDispatchQueue::async(
        [input = std::move(input), completion = std::move(completion)] {
            const Result result = startRouteCDN(input);
            // Capturing by reference relies on runOnMainThread holding this thread until the
            // completion has run or the quit releases it.
            CDNDispatchQueue::runOnMainThread([&] { completion(result); });
        },
        std::move(ticket));
}
