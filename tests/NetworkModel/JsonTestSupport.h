// Helpers shared by the network-model tests: a delegate that records every callback, and
// envelope JSON.
#pragma once

#include "NetworkModel/Classes/json/JsonHttpOperation.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

struct DeliveredCall {
    JsonHttpOperation *operation = nullptr;
    QVariant object;
    HttpError error;
    bool onMainThread = false;
};

class RecordingDelegate : public QObject, public JsonHttpOperationDelegate {
public:
    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override {
        calls.append({operation, object, error,
                      QThread::currentThread() == QCoreApplication::instance()->thread()});
    }
    QList<DeliveredCall> calls;
};

inline QByteArray envelope(int code, const QByteArray &data) {
    return "{\"err_code\":" + QByteArray::number(code) + ",\"err_msg\":\"m\"" +
           (data.isNull() ? QByteArray() : ",\"data\":" + data) + "}";
}
