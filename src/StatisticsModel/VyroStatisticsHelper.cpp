/*
 * Keeps the GUID that goes into every event and sends the application's open event at launch. The
 * GUID lives in the user defaults: pullGUID fetches it over HTTP when none is stored, and getGUID
 * reads it back. Creating the shared helper also subscribes the statistics module to its events.
 */
#include "StatisticsModel/VyroStatisticsHelper.h"

#include "BaseKit/utils/CocoaSystemInformation.h"
#include "BaseKit/utils/Encoding.h"
#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/ServiceConfig.h"
#include "StatisticsModel/StatisticsModel.h"
#include "StatisticsModel/VyroStatisticsConn.h"
#include "platform/HttpClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {
// The GUID answer is a short JSON text.
constexpr qint64 kMaxGuidAnswerBytes = 64 * 1024;
constexpr double kGuidDeadline = 60.0;
} // namespace

VyroStatisticsHelper &VyroStatisticsHelper::shared() {
    static VyroStatisticsHelper *helper = new VyroStatisticsHelper;
    return *helper;
}

VyroStatisticsHelper::VyroStatisticsHelper() {
    // Must not lead back to shared(), whose static is still being initialised at this point.
    StatisticsModel::sharedModel().registNotifications();
}

QString VyroStatisticsHelper::getGUID() const {
    return UserDefaults::standardUserDefaults().stringForKey(GUIDDefaultsKey);
}

void VyroStatisticsHelper::pullGUID(std::function<void()> completion) {
    // With a GUID already stored the completion is not called, so a caller that relies on it must
    // test getGUID first, as sendAppOpenAtLaunch does.
    if (!getGUID().isEmpty())
        return;
    auto finish = [completion = std::move(completion)] {
        if (completion)
            completion();
    };

    const QString base = ServiceConfig::sharedConfig().guidBaseUrl();
    QUrl url(base + GUIDPath);
    // A base without a scheme makes a relative URL and is turned away like an empty one.
    if (base.isEmpty() || !url.isValid() || url.isRelative()) {
        // Nowhere to ask: end the request as a failed one would, from the event loop.
        QMetaObject::invokeMethod(QCoreApplication::instance(), finish, Qt::QueuedConnection);
        return;
    }
    QUrlQuery query;
    // The id is encoded beforehand because QUrlQuery leaves a plus sign as it is, which servers
    // often read as a space: "a+b" travels as "a%2Bb".
    query.addQueryItem(
        DeviceIdKey, QString::fromLatin1(QUrl::toPercentEncoding(CocoaSystemInformation::uuid())));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);

    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.maxBodyBytes = kMaxGuidAnswerBytes;
    request.deadline = kGuidDeadline;
    request.readErrorBody = false; // only a 2xx answer is read
    HttpClient::shared().start(request, [finish](const HttpResponse &response) {
        if (!response.error.isError() && response.isSuccessStatus()) {
            const QJsonDocument document = QJsonDocument::fromJson(response.body);
            const QJsonValue data = document.object().value(QStringLiteral("data"));
            // Only a non-empty string is stored: {"data":"abc"} stores abc, {"data":7} stores
            // nothing, and a later pullGUID asks again.
            if (document.isObject() && data.isString() && !data.toString().isEmpty()) {
                UserDefaults &defaults = UserDefaults::standardUserDefaults();
                defaults.setObject(data.toString(), GUIDDefaultsKey);
                defaults.synchronize();
            }
        }
        // Runs on success and failure alike, after the GUID is stored, so an event built by the
        // completion already carries it.
        finish();
    });
}

QString VyroStatisticsHelper::getSUUID() const {
    const QString uuid = CocoaSystemInformation::uuid();
    if (uuid.isEmpty())
        return QString(QLatin1String(""));
    const double milliseconds = double(QDateTime::currentMSecsSinceEpoch());
    // At 1500 milliseconds the hashed text is the device id followed by "1500.000000". Calls
    // within the same millisecond give the same result.
    return Encoding::MD5EncodedString(uuid + QString::number(milliseconds, 'f', 6));
}

// Returns true when the event waits for the GUID request, false when it has already been
// published. A failed request still leads to the event, with an empty "guid".
bool VyroStatisticsHelper::sendAppOpenAtLaunch() {
    if (!getGUID().isEmpty()) {
        VyroStatisticsConn::buildAppOpen();
        return false;
    }
    pullGUID([] { VyroStatisticsConn::buildAppOpen(); });
    return true;
}
