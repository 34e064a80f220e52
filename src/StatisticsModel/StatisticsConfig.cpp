/*
 * Loads the statistics settings from a property list, all or nothing. loadWithPlist finds and
 * reads the list, fromDictionary turns it into a separate object, and updateWithConfig copies that
 * over the current values only once every key has been accepted.
 */
#include "StatisticsModel/StatisticsConfig.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/PropertyListReader.h"

namespace {

constexpr char kPlistType[] = "plist";

} // namespace

std::shared_ptr<StatisticsConfig> StatisticsConfig::sharedConfig() {
    // The load result is not looked at: after a failed load the shared object still exists, with
    // the member defaults. It is mutable, so a setter called on it is seen by every holder.
    static const std::shared_ptr<StatisticsConfig> config = [] {
        auto c = std::make_shared<StatisticsConfig>();
        c->loadWithPlist(PlistName);
        return c;
    }();
    return config;
}

std::shared_ptr<StatisticsConfig> StatisticsConfig::fromDictionary(const QVariantMap &values,
                                                                   QString *error) {
    PropertyListReader r{values, {}};
    auto c = std::make_shared<StatisticsConfig>();
    c->m_version = r.text("version");
    c->m_reviewMode = r.number("reviewMode").toLongLong();
    c->m_developmentEnvironment = r.number("developmentEnvironment").toBool();
    c->m_logLevel = r.number("logLevel").toInt();
    c->m_logEnabled = r.number("logEnabled").toBool();
    c->m_enableCatchException = r.number("enableCatchException").toBool();
    c->m_baseUrl = r.text("baseUrl");
    c->m_developmentBaseUrl = r.text("developmentBaseUrl");
    // Checked once, after all keys have been read, so a half-filled object is never returned.
    if (!r.problem.isEmpty()) {
        if (error)
            *error = r.problem;
        return nullptr;
    }
    return c;
}

bool StatisticsConfig::loadWithPlist(const QString &name) {
    const QString path = Bundle::pathForResource(name, QString::fromLatin1(kPlistType));
    if (path.isEmpty())
        return false;
    const auto values = PropertyList::readDictionary(path);
    if (!values)
        return false;
    QString problem;
    const auto loaded = fromDictionary(*values, &problem);
    if (!loaded) {
        qWarning("%s: %s", qPrintable(path), qPrintable(problem));
        return false;
    }
    updateWithConfig(*loaded);
    return true;
}

// Copies member by member: a new setting must be added here as well as in fromDictionary, or
// loadWithPlist loses it.
void StatisticsConfig::updateWithConfig(const StatisticsConfig &other) {
    m_version = other.m_version;
    m_reviewMode = other.m_reviewMode;
    m_developmentEnvironment = other.m_developmentEnvironment;
    m_logEnabled = other.m_logEnabled;
    m_logLevel = other.m_logLevel;
    m_baseUrl = other.m_baseUrl;
    m_developmentBaseUrl = other.m_developmentBaseUrl;
    m_enableCatchException = other.m_enableCatchException;
}
