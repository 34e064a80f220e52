/*
 * Reads the bundle's property list into a map once and answers lookups from it.
 */
#include "NetworkModel/ServiceConfig.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"

namespace {
const char *const kServicePlistType = "plist";
const char *const kReviewTicketKey = "reviewTicket";
const char *const kDefaultReviewTicket = "ticket";
} // namespace

const ServiceConfig &ServiceConfig::sharedConfig() {
    // A static local is initialized once, even with concurrent first calls. Without a list the map
    // stays empty for the life of the process.
    static const ServiceConfig config = [] {
        const QString path = Bundle::pathForResource(QString::fromLatin1(kPlistName),
                                                     QString::fromLatin1(kServicePlistType));
        const auto values = path.isEmpty() ? std::nullopt : PropertyList::readDictionary(path);
        return fromDictionary(values.value_or(QVariantMap()));
    }();
    return config;
}

ServiceConfig ServiceConfig::fromDictionary(const QVariantMap &values) {
    ServiceConfig c;
    c.m_values = values;
    return c;
}

// A number or boolean under the key is not converted but gives a null text, the same as a missing
// key.
QString ServiceConfig::text(const QString &key) const {
    const QVariant v = m_values.value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

QString ServiceConfig::reviewTicket() const {
    const QString t = text(QString::fromLatin1(kReviewTicketKey));
    return t.isNull() ? QString::fromLatin1(kDefaultReviewTicket) : t;
}
