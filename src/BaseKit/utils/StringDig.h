// Digs texts out of a larger text between an opening and a closing marker.
#pragma once

#include <QString>

#include <optional>

class StringDig {
public:
    // The text between the first `open` at or after *position and the next `close`
    // (searched from one character after the start of `open`); *position then moves
    // behind `close`, so a loop collects successive matches. Nothing (position kept)
    // when either marker is missing, empty, or when `close` lies inside `open`.
    static std::optional<QString> stringBetween(const QString &text, qint64 *position,
                                                const QString &open, const QString &close);
};
