/*
 * Builds the service addresses from the bundle's property list once, on first use, and hands out
 * the same constant object afterwards. An absent or unreadable list counts as an empty dictionary,
 * so callers get an object with empty fields.
 */
#include "StatisticsModel/ServiceConfig.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"

const ServiceConfig &ServiceConfig::sharedConfig() {
    static const ServiceConfig config = [] {
        const QString path = Bundle::pathForResource(PlistName, QStringLiteral("plist"));
        const auto values = path.isEmpty() ? std::nullopt : PropertyList::readDictionary(path);
        return fromDictionary(values.value_or(QVariantMap()));
    }();
    return config;
}

ServiceConfig ServiceConfig::fromDictionary(const QVariantMap &values) {
    // A value that is not a string reads as empty: a number 5 under "purchaseUrl" gives "", not
    // "5".
    const auto text = [&](const char *key) {
        const QVariant v = values.value(QLatin1String(key));
        return v.typeId() == QMetaType::QString ? v.toString() : QString();
    };
    ServiceConfig c;
    c.guidBaseUrl = text("guidBaseUrl");
    c.liveLogBaseUrl = text("liveLogBaseUrl");
    c.cdnStatisticsBaseUrl = text("cdnStatisticsBaseUrl");
    c.crashReportUrl = text("crashReportUrl");
    c.accountWebBaseUrl = text("accountWebBaseUrl");
    c.purchaseUrl = text("purchaseUrl");
    c.rsaCertificateSha256 = text("rsaCertificateSha256");
    return c;
}
