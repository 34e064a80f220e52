// The addresses and pins that the deployment supplies beside NetworkConfig, read once from
// the bundle's property list "ServiceConfig". Every key is optional; a missing list or a
// value that is not a text reads as absent.
#pragma once

#include <QString>
#include <QVariantMap>

class ServiceConfig {
public:
    static constexpr const char *kPlistName = "ServiceConfig";

    // The process-wide configuration, loaded from the bundle on first use.
    static const ServiceConfig &sharedConfig();
    static ServiceConfig fromDictionary(const QVariantMap &values);

    // The text under `key`, or a null text.
    QString text(const QString &key) const;

    QString guidBaseUrl() const { return text(QStringLiteral("guidBaseUrl")); }
    QString liveLogBaseUrl() const { return text(QStringLiteral("liveLogBaseUrl")); }
    QString cdnStatisticsBaseUrl() const { return text(QStringLiteral("cdnStatisticsBaseUrl")); }
    QString crashReportUrl() const { return text(QStringLiteral("crashReportUrl")); }
    QString accountWebBaseUrl() const { return text(QStringLiteral("accountWebBaseUrl")); }
    QString purchaseUrl() const { return text(QStringLiteral("purchaseUrl")); }
    // Hex SHA-256 of the only certificate the sign-in encryption accepts; null: any.
    QString rsaCertificateSha256() const { return text(QStringLiteral("rsaCertificateSha256")); }
    // The ticket text stored for a review account whose record has none ("ticket").
    QString reviewTicket() const;

private:
    QVariantMap m_values;
};
