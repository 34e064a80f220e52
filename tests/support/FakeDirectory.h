// Answers fake-service requests from a folder, the way the demo service does: a path
// answers <root><path>/<name>=<value>.json for the first query item that has one, else
// <root><path>.json, else the file at <root><path> with Range support. A folder
// <root><path>/<name>=<value> narrows by the query items that follow in the same way
// (<path>/a=1/b=2.json answers "?a=1&b=2"), falling back to the wider answers; anything else,
// and any path leaving the root, is 404. In JSON answers "${SERVICE}" becomes the
// service's own address and "${query:<name>}" the request's query item of that name
// (letters, digits, "-" and "_" only; anything else gives ""). A poster path
// "/poster/<w>x<h>/<colour>/<title>.png" is drawn on request.
// An answer file with a top-level "pagedBy" holds a whole paged list and is cut to the
// page the query asks for (pageAnswer). A file <root><path>.again.json answers every
// request to <path> after the first one (copies of a FakeDirectory count together).
#pragma once

#include "FakeService.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <memory>

class FakeDirectory {
public:
    explicit FakeDirectory(const QString &root);

    QString root() const { return m_root; }
    FakeResponse answer(const FakeRequest &request) const;
    // The file a request path maps to inside the root; empty when there is none.
    QString resolve(const QString &path) const;
    // Serves every method below `prefix` from the folder.
    void install(FakeService &service, const QString &prefix = QStringLiteral("/")) const;

    static constexpr const char *kAnswerSuffix = ".json";
    static constexpr const char *kAgainName = ".again";
    static constexpr const char *kServicePlaceholder = "${SERVICE}";
    static constexpr const char *kPagedByKey = "pagedBy";
    static constexpr int kPostersPerRow = 4;

    // One page of a whole catalogue answer {"pagedBy": N, ..., "data": {"items": rows}}:
    // the posters of all rows, in order, are paged by N, so page `pageCount` starts at
    // poster (pageCount - 1) * N and holds up to `pageSize` posters, whatever size the
    // pages before it were asked with. The page's posters go back into rows of at most
    // four posters of one row type; "total" counts every poster; "pagedBy" is left out.
    static QByteArray pageAnswer(const QByteArray &whole, int pageCount, int pageSize);

    // An answer with its "${query:<name>}" placeholders filled from the request.
    static QByteArray withQueryItems(const QByteArray &body, const FakeRequest &request);

private:
    // What a query item may hold to name an answer file or fill a placeholder.
    static const QRegularExpression &safeValue();
    QString resolveForQuery(const FakeRequest &request) const;
    QString resolveForItems(const QString &path,
                            const QList<std::pair<QString, QString>> &items) const;

    QString m_root; // canonical
    // The request paths answered so far.
    struct Seen {
        QMutex mutex;
        QSet<QString> paths;
    };
    std::shared_ptr<Seen> m_seen = std::make_shared<Seen>();
};
