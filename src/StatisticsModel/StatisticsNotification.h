// Publishers of the statistics module's two further events on the notification bus: the
// install event (the module fills its default parameters with the user's account and the
// machine's identity; it sends nothing) and the record event (the module ignores it).
#pragma once

#include <QString>

class StatisticsNotification {
public:
    // {"uid": uid, "nickname": nickName} under "StatisticsModelInstallNotification"; a
    // missing or empty value is sent as "".
    static void publishInstallNotification(const QString &uid, const QString &nickName);
    // {"error_code", "error_detail", "use_sync": "1" or "0"} under
    // "StatisticsModelRecordNotification"; a missing or empty text is sent as "".
    static void publishRecordNotification(const QString &code, const QString &detail, bool useSync);
};
