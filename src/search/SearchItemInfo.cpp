/*
 * Sorts a programme by its template type into one of three row layouts, each with a fixed height,
 * and carries the programme along as the row's object.
 */
#include "search/SearchItemInfo.h"

#include <QStringList>

SearchItemInfo SearchItemInfo::forTemplateType(const QString &templateType,
                                               const QVariant &programme) {
    static const QStringList art{"show", "doco", "original", "music"};
    static const QStringList movie{"movie", "news", "life"};
    static const QStringList tv{"tv", "cartoon"};
    if (art.contains(templateType))
        return {QString::fromLatin1(kArt), programme, 328};
    if (movie.contains(templateType))
        return {QString::fromLatin1(kMovie), programme, 368};
    if (tv.contains(templateType))
        return {QString::fromLatin1(kTv), programme, 370};
    // An unlisted type, even "Movie" with a capital, keeps its programme.
    return {QString(), programme, 0};
}
