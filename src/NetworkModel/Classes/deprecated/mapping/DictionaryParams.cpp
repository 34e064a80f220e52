#include "NetworkModel/Classes/deprecated/mapping/DictionaryParams.h"

#include <QStringList>

#include <algorithm>

QString DictionaryParams::buildParametersString(const QVariantMap &params, bool sorted) {
    QStringList keys = params.keys();
    if (sorted) {
        // Keys equal but for letter case keep a fixed order between them.
        std::stable_sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
            const int c = a.compare(b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        });
    }
    QStringList pairs;
    for (const QString &key : std::as_const(keys)) {
        const QVariant &value = params[key];
        if (value.typeId() != QMetaType::QString)
            continue;
        // Keys may come from the service too (a catalogue filter's parameter name): escaped
        // like the values, a key stays one key whatever it holds.
        pairs << escapeValue(key) + QLatin1Char('=') + escapeValue(value.toString());
    }
    return pairs.join(QLatin1Char('&'));
}

QString DictionaryParams::parametersString(const QVariantMap &params) {
    return buildParametersString(params, true);
}

QString DictionaryParams::orderedParametersString(const QVariantMap &params) {
    return buildParametersString(params, true);
}

QString DictionaryParams::escapeValue(const QString &value) {
    // Qt's percent-encoding keeps exactly the unreserved set and writes upper-case hex.
    return QString::fromLatin1(value.toUtf8().toPercentEncoding());
}
