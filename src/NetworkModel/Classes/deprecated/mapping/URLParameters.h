// Query helpers on URL texts. The URL stays a text so that what is sent and what keys the
// answer cache are the same bytes; QUrl would re-encode it.
#pragma once

#include <QString>
#include <QVariantMap>

class URLParameters {
public:
    // `url` followed by "&" (when it already has a query) or "?" and `parameters`; `url`
    // itself for an empty text.
    static QString URLByAppendingParametersString(const QString &url, const QString &parameters);
    // The same with the dictionary's parameters string.
    static QString URLByAppendingParameters(const QString &url, const QVariantMap &parameters);
    // The query's pairs, percent escapes decoded; a later pair replaces an earlier one.
    // A piece without "=" is skipped and text behind a second "=" dropped; nothing for
    // a file URL.
    static QVariantMap parameters(const QString &url);
};
