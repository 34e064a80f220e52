// The network module's configuration, read from the bundle's property list "NetworkConfig":
// the API base URLs, logging, and the defaults of the module's request road. A list that
// lacks a required key, or holds a value of the wrong kind, is ignored as a whole.
#pragma once

#include "NetworkModel/ZELKBaseModelConfigDelegate.h"

#include <QVariantMap>

#include <memory>

class NetworkConfig : public ZELKBaseModelConfigDelegate {
public:
    static constexpr const char *kPlistName = "NetworkConfig";

    // The process-wide configuration, loaded from the bundle on first use.
    static std::shared_ptr<NetworkConfig> sharedConfig();

    QString version() const override { return m_version; }
    void setVersion(const QString &v) override { m_version = v; }
    qint64 reviewMode() const override { return m_reviewMode; }
    void setReviewMode(qint64 v) override { m_reviewMode = v; }
    bool developmentEnvironment() const override { return m_developmentEnvironment; }
    void setDevelopmentEnvironment(bool v) override { m_developmentEnvironment = v; }
    int logLevel() const override { return m_logLevel; }
    void setLogLevel(int v) override { m_logLevel = v; }
    bool logEnabled() const override { return m_logEnabled; }
    void setLogEnabled(bool v) override { m_logEnabled = v; }

    QString baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString &v) { m_baseUrl = v; }
    QString developmentBaseUrl() const { return m_developmentBaseUrl; }
    void setDevelopmentBaseUrl(const QString &v) { m_developmentBaseUrl = v; }
    // Seconds; 0 when the list has none.
    double requestTiemout() const { return m_requestTiemout; }
    void setRequestTiemout(double v) { m_requestTiemout = v; }
    quint32 cachePolicy() const { return m_cachePolicy; }
    void setCachePolicy(quint32 v) { m_cachePolicy = v; }
    bool canStatistics() const { return m_canStatistics; }
    void setCanStatistics(bool v) { m_canStatistics = v; }
    bool canFilterHTML() const { return m_canFilterHTML; }
    void setCanFilterHTML(bool v) { m_canFilterHTML = v; }
    int requestSerializer() const { return m_requestSerializer; }
    void setRequestSerializer(int v) { m_requestSerializer = v; }

    // The base URL the module's manager uses: the development one when that is switched on.
    QString activeBaseUrl() const {
        return m_developmentEnvironment ? m_developmentBaseUrl : m_baseUrl;
    }

    bool loadWithPlist(const QString &name) override;
    // Fills a configuration from a property-list dictionary; nothing when a required key is
    // missing or a value has the wrong kind (`error` says which).
    static std::shared_ptr<NetworkConfig> fromDictionary(const QVariantMap &values,
                                                         QString *error = nullptr);
    void updateWithConfig(const NetworkConfig &other);

private:
    QString m_version;
    qint64 m_reviewMode = 0;
    bool m_developmentEnvironment = false;
    int m_logLevel = 0;
    bool m_logEnabled = false;
    QString m_baseUrl;
    QString m_developmentBaseUrl;
    double m_requestTiemout = 0;
    quint32 m_cachePolicy = 0;
    bool m_canStatistics = false;
    bool m_canFilterHTML = false;
    int m_requestSerializer = 0;
};
