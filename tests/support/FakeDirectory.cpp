#include "FakeDirectory.h"

#include "PosterRenderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

FakeDirectory::FakeDirectory(const QString &root) : m_root(QFileInfo(root).canonicalFilePath()) {}

QString FakeDirectory::resolve(const QString &path) const {
    if (m_root.isEmpty() || path.contains(QChar(0)))
        return {};
    const QString relative = QDir::cleanPath(QStringLiteral("/") + path);
    if (relative == QLatin1String("/") || relative.split('/').contains(QStringLiteral("..")))
        return {};
    // The answer file first, then the file itself; both must stay inside the root
    // once links are followed.
    for (const QString &candidate :
         {m_root + relative + QLatin1String(kAnswerSuffix), m_root + relative}) {
        const QFileInfo info(candidate);
        if (!info.isFile())
            continue;
        const QString canonical = info.canonicalFilePath();
        if (canonical.startsWith(m_root + QLatin1Char('/')))
            return canonical;
    }
    return {};
}

QString FakeDirectory::resolveForQuery(const FakeRequest &request) const {
    static const QRegularExpression safeValue(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    for (const auto &[name, value] : request.queryItems()) {
        if (!safeValue.match(name).hasMatch() || !safeValue.match(value).hasMatch())
            continue;
        const QString file =
            resolve(request.path + QLatin1Char('/') + name + QLatin1Char('=') + value);
        if (file.endsWith(QLatin1String(kAnswerSuffix)))
            return file;
    }
    return resolve(request.path);
}

FakeResponse FakeDirectory::answer(const FakeRequest &request) const {
    if (request.path.startsWith(QLatin1String(PosterRenderer::kPrefix))) {
        const auto poster = PosterRenderer::parse(request.path);
        return poster ? FakeResponse::bytes(PosterRenderer::renderPng(*poster), "image/png")
                      : FakeResponse::notFound();
    }
    const QString file = resolveForQuery(request);
    if (file.isEmpty())
        return FakeResponse::notFound();
    if (file.endsWith(QLatin1String(kAnswerSuffix))) {
        QFile json(file);
        if (!json.open(QIODevice::ReadOnly))
            return FakeResponse::notFound();
        QByteArray body = json.readAll();
        // Answers name the service's own pictures without knowing its port.
        const QByteArray host = request.header("Host");
        if (!host.isEmpty())
            body.replace(kServicePlaceholder, "http://" + host);
        return FakeResponse::bytes(body, "application/json; charset=utf-8");
    }
    return FakeResponse::file(file);
}

void FakeDirectory::install(FakeService &service, const QString &prefix) const {
    const FakeDirectory copy = *this;
    service.routePrefix("*", prefix, [copy](const FakeRequest &r) { return copy.answer(r); });
}
