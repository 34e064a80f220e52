// The query text of the API requests and the statistics events: text values only, keys
// sorted ignoring letter case, keys and values percent-encoded as UTF-8 outside the
// unreserved set.
#pragma once

#include <QString>
#include <QVariantMap>

class DictionaryParams {
public:
    // "k1=v1&k2=v2"; values that are not texts (numbers included) are left out; an
    // empty dictionary gives "".
    static QString buildParametersString(const QVariantMap &params, bool sorted);
    static QString parametersString(const QVariantMap &params);
    static QString orderedParametersString(const QVariantMap &params);

    // Every byte of the UTF-8 text outside A-Z a-z 0-9 "-" "." "_" "~" as "%XX".
    static QString escapeValue(const QString &value);
};
