#include "FakeDirectory.h"

#include <QDir>
#include <QFileInfo>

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

FakeResponse FakeDirectory::answer(const FakeRequest &request) const {
    const QString file = resolve(request.path);
    if (file.isEmpty())
        return FakeResponse::notFound();
    if (file.endsWith(QLatin1String(kAnswerSuffix)))
        return FakeResponse::file(file, "application/json; charset=utf-8");
    return FakeResponse::file(file);
}

void FakeDirectory::install(FakeService &service, const QString &prefix) const {
    const FakeDirectory copy = *this;
    service.routePrefix("*", prefix, [copy](const FakeRequest &r) { return copy.answer(r); });
}
