// Answers fake-service requests from a folder, the way the demo service does: a path
// answers <root><path>/<name>=<value>.json for the first query item that has one, else
// <root><path>.json, else the file at <root><path> with Range support; anything else,
// and any path leaving the root, is 404. In JSON answers "${SERVICE}" becomes the
// service's own address; "/poster/<w>x<h>/<colour>/<title>.png" is drawn on request.
#pragma once

#include "FakeService.h"

#include <QString>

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
    static constexpr const char *kServicePlaceholder = "${SERVICE}";

private:
    QString resolveForQuery(const FakeRequest &request) const;

    QString m_root; // canonical
};
