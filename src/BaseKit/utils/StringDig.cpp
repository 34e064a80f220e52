/*
 * Finds one marked piece of text and moves the caller's position past it. In "x[ab]y" with markers
 * [ and ], open is at 1 and close at 4, so the result is "ab" and the position becomes 5. A null
 * position searches from the start and reports nothing back.
 */
#include "BaseKit/utils/StringDig.h"

std::optional<QString> StringDig::stringBetween(const QString &text, qint64 *position,
                                                const QString &open, const QString &close) {
    const qint64 from = position ? *position : 0;
    if (from < 0 || from > text.size() || open.isEmpty() || close.isEmpty())
        return std::nullopt;
    const qsizetype openAt = text.indexOf(open, from);
    if (openAt < 0)
        return std::nullopt;
    // Searching from inside open makes an overlapping close count as a failure: in "aXXb" with
    // open "XX" and close "X", close is found at 2, before the content start at 3.
    const qsizetype closeAt = text.indexOf(close, openAt + 1);
    const qsizetype start = openAt + open.size();
    if (closeAt < 0 || closeAt < start)
        return std::nullopt;
    if (position)
        *position = closeAt + close.size();
    return text.mid(start, closeAt - start);
}
