/*
 * Reads the network settings from a property list into a fresh object and copies them over the
 * live one only when the whole list was accepted. The path runs from loadWithPlist through
 * fromDictionary to updateWithConfig, so a failed load leaves the earlier values in place.
 * sharedConfig does this once and hands every caller the same changeable object.
 */
#include "NetworkModel/NetworkConfig.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/PropertyListReader.h"


namespace {

constexpr char kPlistType[] = "plist";

constexpr char kVersion[] = "version";
constexpr char kReviewMode[] = "reviewMode";
constexpr char kDevelopmentEnvironment[] = "developmentEnvironment";
constexpr char kLogLevel[] = "logLevel";
constexpr char kLogEnabled[] = "logEnabled";
constexpr char kBaseUrl[] = "baseUrl";
constexpr char kDevelopmentBaseUrl[] = "developmentBaseUrl";
// The spelling is part of the list's format: the lookup finds the value only under exactly this
// key.
constexpr char kRequestTiemout[] = "requestTiemout";
constexpr char kCachePolicy[] = "cachePolicy";
constexpr char kCanStatistics[] = "canStatistics";
constexpr char kCanFilterHTML[] = "canFilterHTML";
constexpr char kRequestSerializer[] = "requestSerializer";

} // namespace

// The load's result is not checked: when it fails, callers get the defaults, with empty base URLs
// and logging off.
std::shared_ptr<NetworkConfig> NetworkConfig::sharedConfig() {
    static const std::shared_ptr<NetworkConfig> config = [] {
        auto c = std::make_shared<NetworkConfig>();
        c->loadWithPlist(QString::fromLatin1(kPlistName));
        return c;
    }();
    return config;
}

// The reader gathers problems while all keys are read, and they are checked once at the end, so a
// half-filled object is never returned. The keys read with `true` may be absent, as requestTiemout
// may, which then stays 0.
std::shared_ptr<NetworkConfig> NetworkConfig::fromDictionary(const QVariantMap &values,
                                                             QString *error) {
    PropertyListReader r{values, {}};
    auto c = std::make_shared<NetworkConfig>();
    c->m_version = r.text(kVersion);
    c->m_reviewMode = r.number(kReviewMode).toLongLong();
    c->m_developmentEnvironment = r.number(kDevelopmentEnvironment).toBool();
    c->m_logLevel = r.number(kLogLevel).toInt();
    c->m_logEnabled = r.number(kLogEnabled).toBool();
    c->m_baseUrl = r.text(kBaseUrl);
    c->m_developmentBaseUrl = r.text(kDevelopmentBaseUrl);
    c->m_requestTiemout = r.number(kRequestTiemout, true).toDouble();
    c->m_cachePolicy = r.number(kCachePolicy, true).toUInt();
    c->m_canStatistics = r.number(kCanStatistics).toBool();
    c->m_canFilterHTML = r.number(kCanFilterHTML, true).toBool();
    c->m_requestSerializer = r.number(kRequestSerializer, true).toInt();
    if (!r.problem.isEmpty()) {
        if (error)
            *error = r.problem;
        return nullptr;
    }
    return c;
}

bool NetworkConfig::loadWithPlist(const QString &name) {
    const QString path = Bundle::pathForResource(name, QString::fromLatin1(kPlistType));
    if (path.isEmpty())
        return false;
    const auto values = PropertyList::readDictionary(path);
    if (!values)
        return false;
    const auto loaded = fromDictionary(*values);
    if (!loaded)
        return false;
    updateWithConfig(*loaded);
    return true;
}

// Copies field by field, so a new setting must be added here as well; otherwise loadWithPlist
// would parse it and then lose it.
void NetworkConfig::updateWithConfig(const NetworkConfig &other) {
    m_version = other.m_version;
    m_reviewMode = other.m_reviewMode;
    m_developmentEnvironment = other.m_developmentEnvironment;
    m_logEnabled = other.m_logEnabled;
    m_logLevel = other.m_logLevel;
    m_baseUrl = other.m_baseUrl;
    m_developmentBaseUrl = other.m_developmentBaseUrl;
    m_cachePolicy = other.m_cachePolicy;
    m_requestTiemout = other.m_requestTiemout;
    m_canStatistics = other.m_canStatistics;
    m_canFilterHTML = other.m_canFilterHTML;
    m_requestSerializer = other.m_requestSerializer;
}
