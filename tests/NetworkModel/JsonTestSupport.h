// Helpers shared by the network-model tests: a delegate that records every callback, and
// envelope JSON.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"
#include "NetworkModel/Classes/json/JsonHttpOperation.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QThread>

// One recorded callback. The operation pointer is not owned, so it may be compared at any later
// time but followed only while the operation is alive.
struct DeliveredCall {
    JsonHttpOperation *operation = nullptr;
    QVariant object;
    HttpError error;
    bool onMainThread = false;
};

// Keeps the callbacks in order of arrival. The thread check needs an existing QCoreApplication,
// because the main thread is taken to be the one that object belongs to.
class RecordingDelegate : public QObject, public JsonHttpOperationDelegate {
public:
    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override {
        calls.append({operation, object, error,
                      QThread::currentThread() == QCoreApplication::instance()->thread()});
    }
    QList<DeliveredCall> calls;
};

// The data is pasted in as raw JSON, so a string must bring its own quotes. Null data leaves the
// field out: envelope(0, "5") ends in "data":5, while envelope(0, {}) ends after err_msg.
inline QByteArray envelope(int code, const QByteArray &data) {
    return "{\"err_code\":" + QByteArray::number(code) + ",\"err_msg\":\"m\"" +
           (data.isNull() ? QByteArray() : ",\"data\":" + data) + "}";
}

// An envelope text mapped as the operation road maps it.
inline QVariant mapEnvelope(const QByteArray &json) {
    // Text that does not parse as a JSON object is mapped as an empty object.
    const MappingResult r =
        MacJsonData::restObjectMapping()->_processObject(QJsonDocument::fromJson(json).object());
    return QVariant::fromValue(ArchivablePtr(r.object));
}
