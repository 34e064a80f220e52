/*
 * Converts each line to UTF-8 outside the lock, then writes and flushes it under the mutex so
 * lines from several threads do not mix.
 */
#include "platform/ConsoleLogger.h"

#include <cstdio>

void ConsoleLogger::write(const QString &line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    QMutexLocker lock(&m_mutex);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
