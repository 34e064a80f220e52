/*
 * Maps requests to files below one root folder and turns the chosen file into a response. A
 * request is tried as a drawn poster, then as a repeat of an earlier path, then by its query items
 * and at last by its bare path; each file lookup ends in resolve, which keeps the result inside
 * the root. JSON answers are then paged and have their placeholders filled, in that order. Copies
 * share one mutex-guarded set of the paths already asked for.
 */
#include "FakeDirectory.h"

#include "PosterRenderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

// An empty value passes too, so "?a=" can pick "a=.json"; dots and slashes do not, so a value
// cannot add a path step.
const QRegularExpression &FakeDirectory::safeValue() {
    static const QRegularExpression value(QStringLiteral("^[A-Za-z0-9_-]{0,64}$"));
    return value;
}

// canonicalFilePath is empty for a folder that does not exist, and resolve then finds nothing for
// any path.
FakeDirectory::FakeDirectory(const QString &root) : m_root(QFileInfo(root).canonicalFilePath()) {}

QString FakeDirectory::resolve(const QString &path) const {
    if (m_root.isEmpty() || path.contains(QChar(0)))
        return {};
    // The slash in front makes the path absolute before "." and ".." steps are folded:
    // "a/./b/../c" becomes "/a/c".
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
        // The slash after the root matters: with root "/srv/data", a link into "/srv/data2" would
        // pass a bare prefix test.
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
    // Each recursion gets only the items after the current one, so it ends. With a folder "a=1",
    // the query "?a=1&b=2" tries a=1/b=2.json, then a=1.json, then b=2.json.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto &[name, value] = items[i];
        if (!safeName.match(name).hasMatch() || !safeValue().match(value).hasMatch())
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
        // resolve may also return a plain file named "a=1", which does not count as an answer for
        // a query item.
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
    bool again = false;
    {
        // Test and insert share one lock, so of two simultaneous first requests just one counts as
        // the first. The key leaves out the query, and a path is recorded even when its answer is
        // 404.
        QMutexLocker lock(&m_seen->mutex);
        again = m_seen->paths.contains(request.path);
        m_seen->paths.insert(request.path);
    }
    QString file;
    if (again) {
        file = resolve(request.path + QLatin1String(kAgainName));
        // resolve may fall back to a file ending in plain ".again"; clearing it leads on to the
        // ordinary lookup.
        if (!file.endsWith(QLatin1String(kAgainName) + QLatin1String(kAnswerSuffix)))
            file.clear();
    }
    if (file.isEmpty())
        file = resolveForQuery(request);
    if (file.isEmpty())
        return FakeResponse::notFound();
    if (file.endsWith(QLatin1String(kAnswerSuffix))) {
        QFile json(file);
        if (!json.open(QIODevice::ReadOnly))
            return FakeResponse::notFound();
        QByteArray body = json.readAll();
        // This is a quick text search; pageAnswer parses the body and decides. An absent or
        // unreadable pageCount means page 1, and size -1 stands for the list's own page length.
        if (body.contains(kPagedByKey)) {
            bool countOk = false;
            bool sizeOk = false;
            const int count = request.queryItem(QStringLiteral("pageCount")).toInt(&countOk);
            const int size = request.queryItem(QStringLiteral("pageSize")).toInt(&sizeOk);
            body = pageAnswer(body, countOk ? count : 1, sizeOk ? size : -1);
        }
        // Answers name the service's own pictures without knowing its port.
        const QByteArray host = request.header("Host");
        if (!host.isEmpty())
            body.replace(kServicePlaceholder, "http://" + host);
        body = withQueryItems(body, request);
        return FakeResponse::bytes(body, "application/json; charset=utf-8");
    }
    return FakeResponse::file(file);
}

QByteArray FakeDirectory::withQueryItems(const QByteArray &body, const FakeRequest &request) {
    static const QRegularExpression placeholder(
        QStringLiteral("\\$\\{query:([A-Za-z0-9_-]{1,64})\\}"));
    if (!body.contains("${query:"))
        return body;
    const QString text = QString::fromUtf8(body);
    QString result;
    qsizetype last = 0;
    // Copies the text between matches and puts a value in place of each match. With x=7,
    // "a${query:x}b" matches from 1 to 11 and gives "a7b".
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        // Only plain values go into an answer: nothing a client sends can open a JSON
        // string or reach another part of it.
        const QString value = request.queryItem(match.captured(1));
        result += QStringView(text).mid(last, match.capturedStart() - last);
        if (safeValue().match(value).hasMatch())
            result += value;
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result.toUtf8();
}

QByteArray FakeDirectory::pageAnswer(const QByteArray &whole, int pageCount, int pageSize) {
    QJsonObject answer = QJsonDocument::fromJson(whole).object();
    const int pagedBy = answer.value(QLatin1String(kPagedByKey)).toInt();
    // Also taken when the body is not a JSON object or the number is missing, since both read as
    // 0.
    if (pagedBy <= 0)
        return whole;
    answer.remove(QLatin1String(kPagedByKey));
    QJsonObject data = answer.value(QStringLiteral("data")).toObject();

    QList<std::pair<QJsonValue, QJsonValue>> posters; // (row type, poster)
    for (const QJsonValue row : data.value(QStringLiteral("items")).toArray())
        for (const QJsonValue poster :
             row.toObject().value(QStringLiteral("templateData")).toArray())
            posters.append({row.toObject().value(QStringLiteral("type")), poster});

    // With pagedBy 10, page 3 and size 5, first is 20 and the page holds posters 20 to 24. Page 0
    // gives a negative first and so no rows.
    const qint64 first = qint64(pageCount - 1) * pagedBy;
    const qint64 size = pageSize < 0 ? pagedBy : pageSize;
    QJsonArray rows;
    QJsonArray current;
    QJsonValue currentType;
    const auto closeRow = [&] {
        if (!current.isEmpty())
            rows.append(QJsonObject{{QStringLiteral("type"), currentType},
                                    {QStringLiteral("templateData"), current}});
        current = QJsonArray();
    };
    if (first >= 0)
        for (qint64 i = first; i < std::min<qint64>(posters.size(), first + size); ++i) {
            const auto &[type, poster] = posters[i];
            // The open row is closed before currentType changes, because closeRow labels it with
            // the old type. Five posters of one type and one of another give rows of 4, 1 and 1.
            if (current.size() == kPostersPerRow || (!current.isEmpty() && type != currentType))
                closeRow();
            currentType = type;
            current.append(poster);
        }
    closeRow();
    data.insert(QStringLiteral("total"), int(posters.size()));
    data.insert(QStringLiteral("items"), rows);
    answer.insert(QStringLiteral("data"), data);
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

void FakeDirectory::install(FakeService &service, const QString &prefix) const {
    // The handler owns this copy, so it does not depend on the lifetime of the object install was
    // called on.
    const FakeDirectory copy = *this;
    service.routePrefix("*", prefix, [copy](const FakeRequest &r) { return copy.answer(r); });
}
