// The service addresses that are deployment settings rather than part of the API or the
// statistics configuration, read once from the bundle's property list "ServiceConfig".
// Every key is optional; a missing one leaves its address empty, and whatever needs it
// stays silent.
#pragma once

#include <QString>
#include <QVariantMap>

class ServiceConfig {
public:
    static inline const QString PlistName = QStringLiteral("ServiceConfig");

    static const ServiceConfig &sharedConfig();
    static ServiceConfig fromDictionary(const QVariantMap &values);

    QString guidBaseUrl;
    QString liveLogBaseUrl;
    QString cdnStatisticsBaseUrl;
    QString crashReportUrl;
    QString accountWebBaseUrl;
    QString purchaseUrl;
    QString rsaCertificateSha256;
};
