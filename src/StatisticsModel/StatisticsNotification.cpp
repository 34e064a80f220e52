/*
 * Posts the install and record events on the notification bus as dictionaries of texts. Posting
 * goes straight to the bus and does not create the statistics module, so the module sees an event
 * only if registNotifications has run before.
 */
#include "StatisticsModel/StatisticsNotification.h"

#include "StatisticsModel/StatisticsModel.h"
#include "platform/NotificationBus.h"

#include <QVariantMap>

namespace {
QString textOrEmpty(const QString &text) {
    // A null text becomes an empty one that is not null, so the payload has the same keys and
    // value types whatever the caller passes.
    return text.isEmpty() ? QString(QLatin1String("")) : text;
}
} // namespace

void StatisticsNotification::publishInstallNotification(const QString &uid,
                                                        const QString &nickName) {
    const QVariantMap payload{{QStringLiteral("uid"), textOrEmpty(uid)},
                              {QStringLiteral("nickname"), textOrEmpty(nickName)}};
    NotificationBus::shared().post(StatisticsModel::InstallNotification, payload);
}

void StatisticsNotification::publishRecordNotification(const QString &code, const QString &detail,
                                                       bool useSync) {
    const QVariantMap payload{
        {QStringLiteral("error_code"), textOrEmpty(code)},
        {QStringLiteral("error_detail"), textOrEmpty(detail)},
        {QStringLiteral("use_sync"), useSync ? QStringLiteral("1") : QStringLiteral("0")}};
    NotificationBus::shared().post(StatisticsModel::RecordNotification, payload);
}
