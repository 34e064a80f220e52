// Turns return addresses into "function at file:line" lines by running addr2line on each
// address's module, with module-relative addresses (the executable and the libraries are
// position-independent), an argument list (never a shell) and a bounded wait.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Symbolicator {
public:
    static constexpr const char *kTool = "addr2line";
    static constexpr int kDefaultTimeoutMs = 3000;

    struct Frame {
        quintptr address = 0;
        QString module;      // path of the module that holds it ("" when unknown)
        quintptr offset = 0; // address relative to the module's load address
    };

    static Frame locate(quintptr address);
    // The arguments addr2line gets for one module's addresses.
    static QStringList arguments(const QString &module, const QList<quintptr> &offsets);
    // One line per address, innermost first; an address that could not be resolved shows
    // as "module+0xoffset". The whole run waits at most `timeoutMs`.
    static QString symbolicate(const QList<quintptr> &addresses, int timeoutMs = kDefaultTimeoutMs);
};
