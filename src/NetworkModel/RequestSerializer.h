// Turns (method, URL, parameters) into an HTTP request: the form encoder puts parameters into
// the query (GET, HEAD, DELETE) or a form-urlencoded body, the JSON encoder into a JSON body;
// a multipart form is built from parts that the caller appends.
#pragma once

#include "platform/HttpRequest.h"

#include <QVariantMap>

#include <functional>

class MultipartFormData {
public:
    void appendPart(const QString &name, const QByteArray &data, const QString &fileName = {},
                    const QString &mimeType = {});

private:
    friend class RequestSerializer;
    struct Part {
        QString name, fileName, mimeType;
        QByteArray data;
    };
    QList<Part> m_parts;
};

class RequestSerializer {
public:
    enum class Kind { Form, Json };
    using MultipartBuilder = std::function<void(MultipartFormData &)>;

    explicit RequestSerializer(Kind kind = Kind::Form) : m_kind(kind) {}
    Kind kind() const { return m_kind; }

    HttpRequest request(const QByteArray &method, const QUrl &url,
                        const QVariantMap &parameters) const;
    HttpRequest multipartRequest(const QByteArray &method, const QUrl &url,
                                 const QVariantMap &parameters,
                                 const MultipartBuilder &build) const;

    // "a=1&b=x%20y": keys in ascending order, values as text, both percent-encoded.
    static QByteArray queryString(const QVariantMap &parameters);

private:
    Kind m_kind;
};
