/*
 * Supplies the base URL for relative API paths: a value set through setBase_url wins, otherwise
 * the shared network configuration is asked anew on each call. A mutex guards the set value.
 */
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"

#include "NetworkModel/NetworkConfig.h"

MacJsonHttpOperationConfig &MacJsonHttpOperationConfig::singleton() {
    static MacJsonHttpOperationConfig config;
    return config;
}

QString MacJsonHttpOperationConfig::base_url() const {
    QMutexLocker lock(&m_mutex);
    if (m_baseUrl)
        return *m_baseUrl;
    const auto config = NetworkConfig::sharedConfig();
    const QString url = config ? config->activeBaseUrl() : QString();
    // An empty URL is turned into a null one, because buildPath recognises a missing base by
    // isNull().
    return url.isEmpty() ? QString() : url;
}

void MacJsonHttpOperationConfig::setBase_url(const std::optional<QString> &url) {
    QMutexLocker lock(&m_mutex);
    // Passing std::nullopt returns to the configured URL.
    m_baseUrl = url;
}
