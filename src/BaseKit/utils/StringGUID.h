// A random decimal number text used as a light request id (not a real GUID).
#pragma once

#include <QString>

class StringGUID {
public:
    // A number of at least 123400 and below 123400 + 9876599.
    static QString GUID();
};
