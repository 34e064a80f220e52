// The statistics module's configuration, read from the bundle's property list
// "StatisticsConfig". Every key is required: a list that lacks one, or holds a value of the
// wrong kind, is ignored as a whole and every value stays empty.
#pragma once

#include "NetworkModel/ZELKBaseModelConfigDelegate.h"

#include <QVariantMap>

#include <memory>

class StatisticsConfig : public ZELKBaseModelConfigDelegate {
public:
    static inline const QString PlistName = QStringLiteral("StatisticsConfig");

    // The process-wide configuration, loaded from the bundle on first use.
    static std::shared_ptr<StatisticsConfig> sharedConfig();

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
    bool enableCatchException() const { return m_enableCatchException; }
    void setEnableCatchException(bool v) { m_enableCatchException = v; }
    QString baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString &v) { m_baseUrl = v; }
    QString developmentBaseUrl() const { return m_developmentBaseUrl; }
    void setDevelopmentBaseUrl(const QString &v) { m_developmentBaseUrl = v; }

    // The statistics service's address: the development one when that is switched on.
    QString activeBaseUrl() const {
        return m_developmentEnvironment ? m_developmentBaseUrl : m_baseUrl;
    }

    // Takes the bundle's list of that name; false (nothing changed) when it is missing or
    // incomplete.
    bool loadWithPlist(const QString &name) override;
    // A configuration from a property-list dictionary; nothing when a key is missing or a
    // value has the wrong kind (`error` says which).
    static std::shared_ptr<StatisticsConfig> fromDictionary(const QVariantMap &values,
                                                            QString *error = nullptr);
    void updateWithConfig(const StatisticsConfig &other);

private:
    QString m_version;
    qint64 m_reviewMode = 0;
    bool m_developmentEnvironment = false;
    int m_logLevel = 0;
    bool m_logEnabled = false;
    bool m_enableCatchException = false;
    QString m_baseUrl;
    QString m_developmentBaseUrl;
};
