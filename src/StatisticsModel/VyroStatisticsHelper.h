// The entry point of the statistics: its first use starts the statistics module, and it
// keeps the device GUID that the GUID service assigns once per machine and makes the id
// of each play.
#pragma once

#include <QString>

#include <functional>

class VyroStatisticsHelper {
public:
    static inline const QString GUIDDefaultsKey = QStringLiteral("vyrotv.mac.guid");
    static inline const QString GUIDPath = QStringLiteral("/pcc/distribute.do");
    static inline const QString DeviceIdKey = QStringLiteral("deviceid");

    // Created on first use, which loads the module and subscribes it to the events.
    static VyroStatisticsHelper &shared();

    // Asks the GUID service when no GUID is stored, stores a usable answer, then calls
    // `completion` exactly once on the main thread, whatever the outcome. With a GUID
    // stored it returns at once without calling `completion`.
    void pullGUID(std::function<void()> completion);
    // The stored GUID, or a null text.
    QString getGUID() const;
    // The id of a play: the MD5 of the machine UUID and the current time in milliseconds,
    // or an empty text without a machine UUID.
    QString getSUUID() const;

    // The launch rule: the app-open event at once when a GUID is stored, else once the
    // GUID request has ended. Returns whether the GUID service was asked.
    bool sendAppOpenAtLaunch();

private:
    VyroStatisticsHelper();
};
