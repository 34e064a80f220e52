/*
 * Builds requests by choosing, from the method and the encoder kind, where the parameters travel:
 * in the query, a form body, a JSON body or multipart parts. The form body and the query share one
 * encoder, so both escape values alike. A multipart call first gathers the parameters and the
 * caller's parts in a form, then writes them out in that order.
 */
#include "NetworkModel/RequestSerializer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QUuid>

namespace {

constexpr char kContentType[] = "Content-Type";
constexpr char kFormContentType[] = "application/x-www-form-urlencoded";
constexpr char kJsonContentType[] = "application/json";

bool parametersGoInTheQuery(const QByteArray &method) {
    const QByteArray m = method.toUpper();
    return m == "GET" || m == "HEAD" || m == "DELETE";
}

// Booleans are caught first because QVariant would turn them into "true" and "false"; here true is
// sent as 1. The JSON body does not pass through here and keeps real booleans.
QByteArray valueText(const QVariant &value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? "1" : "0";
    return value.toString().toUtf8();
}

// Joins the parameters to a query the URL already has: "x=1" and "a=b%20c" give "x=1&a=b%20c".
// Both sides are already percent-encoded, hence the strict mode.
QUrl withQuery(const QUrl &url, const QByteArray &query) {
    if (query.isEmpty())
        return url;
    QUrl result = url;
    const QString existing = url.query(QUrl::FullyEncoded);
    result.setQuery(existing.isEmpty() ? QString::fromLatin1(query)
                                       : existing + QLatin1Char('&') + QString::fromLatin1(query),
                    QUrl::StrictMode);
    return result;
}

} // namespace

// The arguments come in another order than the fields of Part, so the initializer must follow the
// struct.
void MultipartFormData::appendPart(const QString &name, const QByteArray &data,
                                   const QString &fileName, const QString &mimeType) {
    m_parts.append({name, fileName, mimeType, data});
}

QByteArray RequestSerializer::queryString(const QVariantMap &parameters) {
    QByteArrayList pairs;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        pairs << QUrl::toPercentEncoding(it.key()) + '=' +
                     QUrl::toPercentEncoding(valueText(it.value()));
    return pairs.join('&');
}

HttpRequest RequestSerializer::request(const QByteArray &method, const QUrl &url,
                                       const QVariantMap &parameters) const {
    HttpRequest r;
    // The default is set before the method is tested, so an empty method puts its parameters in
    // the query as GET does.
    r.method = method.isEmpty() ? QByteArray("GET") : method;
    r.url = url;
    if (parametersGoInTheQuery(r.method)) {
        r.url = withQuery(url, queryString(parameters));
    } else if (m_kind == Kind::Json) {
        r.setHeader(kContentType, kJsonContentType);
        r.body =
            QJsonDocument(QJsonObject::fromVariantMap(parameters)).toJson(QJsonDocument::Compact);
    } else {
        r.setHeader(kContentType, kFormContentType);
        r.body = queryString(parameters);
    }
    return r;
}

HttpRequest RequestSerializer::multipartRequest(const QByteArray &method, const QUrl &url,
                                                const QVariantMap &parameters,
                                                const MultipartBuilder &build) const {
    // For these methods `build` is not called, so the caller's parts are not sent.
    if (parametersGoInTheQuery(method))
        return request(method, url, parameters);
    MultipartFormData form;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        form.appendPart(it.key(), valueText(it.value()));
    if (build)
        build(form);
    // Part data is written unescaped, so the boundary must not occur in it; a fresh random UUID
    // makes that practically impossible.
    const QByteArray boundary =
        "Boundary-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
    QByteArray body;
    for (const auto &part : std::as_const(form.m_parts)) {
        // Names and file names are quoted; a quote or line break in them would end the header.
        auto clean = [](QString s) {
            return s.remove(QLatin1Char('"'))
                .remove(QLatin1Char('\r'))
                .remove(QLatin1Char('\n'))
                .toUtf8();
        };
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + clean(part.name) +
                '"';
        if (!part.fileName.isEmpty())
            body += "; filename=\"" + clean(part.fileName) + '"';
        body += "\r\n";
        if (!part.mimeType.isEmpty())
            body += "Content-Type: " + clean(part.mimeType) + "\r\n";
        // The empty line ends the part's headers; the line break after the data belongs to the
        // next boundary.
        body += "\r\n" + part.data + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    HttpRequest r;
    r.method = method;
    r.url = url;
    r.setHeader(kContentType, "multipart/form-data; boundary=" + boundary);
    r.body = body;
    return r;
}
