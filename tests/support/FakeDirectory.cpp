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
    const QString file = resolveForItems(request.path, request.queryItems());
    return file.isEmpty() ? resolve(request.path) : file;
}

QString FakeDirectory::resolveForItems(const QString &path,
                                       const QList<std::pair<QString, QString>> &items) const {
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    static const QRegularExpression safeValue(QStringLiteral("^[A-Za-z0-9_-]{0,64}$"));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto &[name, value] = items[i];
        if (!safeName.match(name).hasMatch() || !safeValue.match(value).hasMatch())
            continue;
        const QString narrower = path + QLatin1Char('/') + name + QLatin1Char('=') + value;
        // A folder named after the item narrows the answer by the items after it.
        const QFileInfo folder(m_root + QDir::cleanPath(QStringLiteral("/") + narrower));
        if (folder.isDir() && folder.canonicalFilePath().startsWith(m_root + QLatin1Char('/'))) {
            const QString file = resolveForItems(narrower, items.mid(i + 1));
            if (!file.isEmpty())
                return file;
        }
        const QString file = resolve(narrower);
        if (file.endsWith(QLatin1String(kAnswerSuffix)))
            return file;
    }
    return {};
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
