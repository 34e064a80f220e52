/*
 * Splits the time between two moments into calendar components and puts the largest non-zero one
 * into words. The short form of humanIntervalSinceNow adds the default threshold and calls the
 * long one, which gets its components from difference. The labels, the components and the unit
 * numbers share one order, so a change to one must be made in all three.
 */
#include "BaseKit/utils/DateHumanInterval.h"

#include <array>

namespace {

const char *const kLabels[7] = {"年", "月", "周", "天", "小时", "分钟", "秒"};
const char *const kAgo = "%1%2前";
const char *const kJustNow = "刚刚";
const char *const kStandardFormat = "yyyy-MM-dd HH:mm:ss";
constexpr qint64 kDefaultThreshold = 15;

using Components = std::array<qint64, 7>; // year, month, week, day, hour, minute, second

// The calendar difference from `from` to `to` in local time, largest units first
// (9 days are 1 week and 2 days); negative when `to` is earlier.
Components difference(QDateTime from, QDateTime to) {
    const bool negative = to < from;
    if (negative)
        std::swap(from, to);
    from = from.toLocalTime();
    to = to.toLocalTime();

    // The month count from the dates is an upper bound: step back until it fits.
    qint64 months = qint64(to.date().year() - from.date().year()) * 12 + to.date().month() -
                    from.date().month();
    // addMonths shortens the day to fit the month. From 31 January to 1 March 2023 the count
    // starts at 2, but 31 March is too late, so it becomes 1; the cursor is then 28 February and 1
    // day remains.
    while (months > 0 && from.addMonths(int(months)) > to)
        --months;
    QDateTime cursor = from.addMonths(int(months));
    qint64 days = cursor.date().daysTo(to.date());
    // daysTo counts dates, not full days: 20:00 to 08:00 the next morning counts 1 and is taken
    // back to 0, leaving 12 hours.
    if (days > 0 && cursor.addDays(days) > to)
        --days;
    cursor = cursor.addDays(days);
    const qint64 seconds = cursor.secsTo(to);

    // For example, 3725 seconds split into 1 hour, 2 minutes and 5 seconds.
    Components c{months / 12,    months % 12,       days / 7,    days % 7,
                 seconds / 3600, seconds / 60 % 60, seconds % 60};
    if (negative)
        for (qint64 &v : c)
            v = -v;
    return c;
}

} // namespace

QString DateHumanInterval::humanIntervalSinceNow(const QDateTime &date, qint64 threshold,
                                                 qint64 *unit, qint64 *amount,
                                                 const QDateTime &now) {
    const Components c = difference(date, now);
    // Smaller components are dropped without rounding, so 1 day and 23 hours reads as 1 day.
    for (int i = 0; i < 7; ++i) {
        const qint64 v = c[size_t(i)];
        if (v == 0)
            continue;
        if (unit)
            *unit = None;
        if (amount)
            *amount = 0;
        // With a threshold of 15, 15 seconds is "刚刚" and 16 seconds is counted. With 120, 2
        // minutes is still "刚刚" and 3 minutes is counted.
        const bool counted = i < 5 || (i == 5 && v * 60 > threshold) || (i == 6 && v > threshold);
        if (!counted)
            return QString::fromUtf8(kJustNow);
        if (unit)
            *unit = 7 - i;
        if (amount)
            *amount = v;
        return QString::fromUtf8(kAgo).arg(v).arg(QString::fromUtf8(kLabels[i]));
    }
    // Reached when every component is zero; `unit` and `amount` have not been written then.
    return QString("");
}

QString DateHumanInterval::humanIntervalSinceNow(const QDateTime &date, const QDateTime &now) {
    return humanIntervalSinceNow(date, kDefaultThreshold, nullptr, nullptr, now);
}

QString DateHumanInterval::standardDatetime(const QDateTime &date) {
    return date.toLocalTime().toString(QString::fromLatin1(kStandardFormat));
}
