// The API operation that the endpoint builders create: a JsonHttpOperation that also keeps
// its built request, method, mapping, a delegate reference of its own and a free tag.
// Setting `delegate` here does not change who receives the answer (fixed at creation).
#pragma once

#include "NetworkModel/Classes/json/JsonHttpOperation.h"

class MacJsonHttpOperation : public JsonHttpOperation {
public:
    using JsonHttpOperation::JsonHttpOperation;

    QObject *delegate() const { return m_ownDelegate; }
    void setDelegate(QObject *delegate) { m_ownDelegate = delegate; }
    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    void reset() override {
        JsonHttpOperation::reset();
        m_ownDelegate = nullptr;
    }

private:
    QPointer<QObject> m_ownDelegate;
    QString m_tag;
};
