// A process's resident memory, as the kernel counts it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// In KiB, as the process status file at `path` gives it; 0 when unknown.
inline qint64 residentKiBIn(const QString &path) {
    QFile status(path);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// This process's, in KiB.
inline qint64 residentKiB() {
    return residentKiBIn(QStringLiteral("/proc/self/status"));
}

// Process `pid`'s, in KiB; 0 when it is unknown (or no process is named).
inline qint64 residentKiB(qint64 pid) {
    return pid > 0 ? residentKiBIn(QStringLiteral("/proc/%1/status").arg(pid)) : 0;
}
