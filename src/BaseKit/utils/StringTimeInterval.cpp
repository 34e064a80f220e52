#include "BaseKit/utils/StringTimeInterval.h"

#include <cmath>
#include <limits>

QString StringTimeInterval::stringFromTimeInterval(double seconds) {
    // Keep the integer conversion defined for NaN and huge values.
    constexpr double limit = double(std::numeric_limits<qint64>::max() / 2);
    const qint64 s =
        std::isfinite(seconds) ? qint64(std::clamp(std::trunc(seconds), -limit, limit)) : 0;
    return QString::asprintf("%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}
