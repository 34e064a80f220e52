// Relative and standard texts for a moment: "3分钟前", "刚刚", "2024-05-01 08:00:00".
#pragma once

#include <QDateTime>
#include <QString>

class DateHumanInterval {
public:
    // Units reported through `unit`: 7 year, 6 month, 5 week, 4 day, 3 hour, 2 minute,
    // 1 second; 0 with "刚刚".
    enum Unit { None = 0, Second = 1, Minute, Hour, Day, Week, Month, Year };

    // The largest non-zero calendar component between `date` and `now` as "N<unit>前",
    // or "刚刚" when it is seconds (or minutes) not above `threshold` seconds; "" when
    // the two moments are equal. `unit` and `amount` may be null.
    static QString humanIntervalSinceNow(const QDateTime &date, qint64 threshold, qint64 *unit,
                                         qint64 *amount,
                                         const QDateTime &now = QDateTime::currentDateTime());
    // The same with a threshold of 15 seconds.
    static QString humanIntervalSinceNow(const QDateTime &date,
                                         const QDateTime &now = QDateTime::currentDateTime());
    // "yyyy-MM-dd HH:mm:ss" in local time.
    static QString standardDatetime(const QDateTime &date);
};
