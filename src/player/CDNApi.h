// The CDN dispatch client: one blocking GET of a dispatch route giving the dispatch answer or
// a failure record, and a stream URL's CDN address for the statistics. Blocking calls are
// made from dispatch threads (CDNDispatchQueue), never from the main thread.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

class CDNApi {
public:
    // Keys of the failure record; callers only test whether "errorCode" is there.
    static constexpr const char *kErrorCodeKey = "errorCode";
    static constexpr const char *kUrlKey = "url";
    static constexpr const char *kErrorDetailKey = "errorDetail";
    // Keys of the dispatch answer.
    static constexpr const char *kStatusKey = "status";
    static constexpr const char *kInfoKey = "info";
    static constexpr const char *kIsOtherCDNKey = "isothercdn";

    static constexpr double kDefaultTimeout = 30.0;
    // A dispatch or probe answer is a short JSON text or a few bytes: anything larger, or
    // still coming after twice the time-out, is a transport failure.
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024;
    // The sniffer's page is a web page of its own choosing.
    static constexpr qint64 kMaxSnifferPageBytes = 1024 * 1024;

    // Sends the dispatch request for `url` and waits up to the CDN time-out: the whole
    // answer object on success, else a failure record; nothing without a URL text. The
    // video id, name and download flag take no part in the request.
    static std::optional<QJsonObject> getCDNDic(const QString &url, const QString &videoId,
                                                const QString &videoName, bool isDownload);
    // Whether getCDNDic gave a failure record.
    static bool isFailure(const QJsonObject &dic);

    // The host (with its port) of a plain http URL text; empty for anything shorter than
    // 9 characters or with a longer scheme part.
    static QString getCDNIP(const QString &url);

    // The CDN time-out: 5 to 60 seconds are taken, anything else gives 30.
    static void saveCDNTimeout(double seconds);
    static double cdnTimeout();

    // The older form of the dispatch: the answer's "info", or "" on any failure, with a
    // fixed 30 s time-out.
    static QString getUrl(const QString &url);
    static QString getUrl(const QString &url, const QString &videoId, const QString &videoName,
                          bool isDownload);
    // A range probe of the first bytes: true for an HTTP answer other than 404.
    static bool isValidUrl(const QString &url);

    // The network sniffer: {"switcher": bool, "url": text, "keyword": text}.
    static void setNetSnifferDic(const QVariantMap &settings);
    // True unless the sniffer is on with a URL and a keyword and that page, fetched within
    // 2 s, does not contain the keyword.
    static bool isNetConnect();
};
