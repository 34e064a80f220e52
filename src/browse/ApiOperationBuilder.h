// Builds API operations for the browsing endpoints: the path joined to the API base URL,
// the parameters (with the device defaults) in a sorted query, a 30 s time-out and the
// full URL as the answer-cache key.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

#include <QVariantMap>

#include <memory>

class RestObjectMapping;

class ApiOperationBuilder {
public:
    static constexpr double kTimeoutSeconds = 30;

    static std::shared_ptr<MacJsonHttpOperation>
    buildOperation(QObject *delegate, const QString &method, const QString &path,
                   const QVariantMap &params, const std::shared_ptr<RestObjectMapping> &mapping,
                   bool enableCache);
};
