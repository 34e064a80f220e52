/*
 * Builds and reads the query part of URLs by plain text work. Appending joins a parameters string
 * to a URL, with a dictionary first turned into such a string by DictionaryParams; reading goes
 * the other way and splits the query back into a map.
 */
#include "NetworkModel/Classes/deprecated/mapping/URLParameters.h"

#include "NetworkModel/Classes/deprecated/mapping/DictionaryParams.h"

#include <QUrl>

QString URLParameters::URLByAppendingParametersString(const QString &url,
                                                      const QString &parameters) {
    if (parameters.isEmpty())
        return url;
    // "a?x=1" with "y=2" gives "a?x=1&y=2", while "a" gives "a?y=2".
    return url + (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
           parameters;
}

QString URLParameters::URLByAppendingParameters(const QString &url, const QVariantMap &parameters) {
    return URLByAppendingParametersString(url, DictionaryParams::parametersString(parameters));
}

QVariantMap URLParameters::parameters(const QString &url) {
    QVariantMap result;
    if (url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return result;
    const qsizetype question = url.indexOf(QLatin1Char('?'));
    if (question < 0)
        return result;
    const QString query = url.mid(question + 1);
    // Runs after the splits, so an escaped "%26" or "%3D" stays inside its value instead of ending
    // it.
    const auto decode = [](const QString &s) { return QUrl::fromPercentEncoding(s.toUtf8()); };
    for (const QString &piece : query.split(QLatin1Char('&'))) {
        const QStringList parts = piece.split(QLatin1Char('='));
        if (parts.size() < 2)
            continue;
        result.insert(decode(parts[0]), decode(parts[1]));
    }
    return result;
}
