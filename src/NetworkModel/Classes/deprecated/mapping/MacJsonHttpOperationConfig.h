// The request framework's settings: the API server's base URL (NetworkConfig's active
// base URL unless set otherwise) and two flags nothing reads.
#pragma once

#include <QMutex>
#include <QString>

#include <optional>

class MacJsonHttpOperationConfig {
public:
    static MacJsonHttpOperationConfig &singleton();

    // A null text when neither NetworkConfig nor a caller gave one.
    QString base_url() const;
    // Nothing: back to NetworkConfig's.
    void setBase_url(const std::optional<QString> &url);

    bool isProductEnvironment = true;
    bool enabel_cache = false;

private:
    MacJsonHttpOperationConfig() = default;
    mutable QMutex m_mutex;
    std::optional<QString> m_baseUrl;
};
