// Formats a duration in seconds as "HH:MM:SS" (hours not wrapped at 24).
#pragma once

#include <QString>

class StringTimeInterval {
public:
    // The seconds are truncated toward zero; 3725.9 gives "01:02:05".
    static QString stringFromTimeInterval(double seconds);
};
