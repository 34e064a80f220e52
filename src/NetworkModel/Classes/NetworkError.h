// The error an API operation hands its delegate next to the answer: a domain naming
// where it arose (the HTTP client, the JSON parser, the mapping), a code within that
// domain and a text for the log. A plain value; "no error" is an empty std::optional.
#pragma once

#include <QMetaType>
#include <QString>

struct NetworkError {
    QString domain;
    qint64 code = 0;
    QString localizedDescription;

    friend bool operator==(const NetworkError &, const NetworkError &) = default;
};

Q_DECLARE_METATYPE(NetworkError)
