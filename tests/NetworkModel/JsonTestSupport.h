// Helpers shared by the network-model tests: a delegate that records every callback, and
// envelope JSON.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"
#include "NetworkModel/Classes/json/JsonHttpOperation.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QThread>

#include <cstring>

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

// An envelope text mapped as the operation road maps it.
inline QVariant mapEnvelope(const QByteArray &json) {
    const MappingResult r =
        MacJsonData::restObjectMapping()->_processObject(QJsonDocument::fromJson(json).object());
    return QVariant::fromValue(ArchivablePtr(r.object));
}

// A JSON value written out with every number's kind (integer or double, the latter by its
// bits) and every text's exact characters: two values that read alike read alike here.
inline QString typedJson(const QJsonValue &v) {
    switch (v.type()) {
    case QJsonValue::Double: {
        const QVariant n = v.toVariant();
        if (n.typeId() == QMetaType::LongLong)
            return QStringLiteral("i%1").arg(n.toLongLong());
        const double d = n.toDouble();
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        return QStringLiteral("d%1").arg(bits, 16, 16, QLatin1Char('0'));
    }
    case QJsonValue::String: {
        QString out = QStringLiteral("s");
        for (const QChar c : v.toString())
            out += QString::number(c.unicode(), 16) + QLatin1Char('.');
        return out;
    }
    case QJsonValue::Array: {
        QStringList parts;
        for (const QJsonValue e : v.toArray())
            parts << typedJson(e);
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case QJsonValue::Object: {
        QStringList parts;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            parts << typedJson(it.key()) + QLatin1Char(':') + typedJson(it.value());
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("undefined");
}
