/*
 * Looks for an unused display number, runs Xvfb on it and waits for its socket; the destructor
 * asks the server to end and kills it if it does not within five seconds.
 */
#include "OwnDisplay.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

OwnDisplay::~OwnDisplay() {
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QString OwnDisplay::start() {
    // Starting from the process id spreads parallel tests apart: process 1234 tries 534 to 553,
    // and a number in use costs one of the twenty tries.
    for (int n = 300 + int(QCoreApplication::applicationPid() % 500), tries = 0; tries < 20;
         ++n, ++tries) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        if (QFile::exists(socket) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), "-screen", "0",
                                                "1920x1080x24", "-nolisten", "tcp"});
        if (QTest::qWaitFor(
                [&] { return QFile::exists(socket) || m_server.state() == QProcess::NotRunning; },
                10000) &&
            m_server.state() == QProcess::Running)
            return QStringLiteral(":%1").arg(n);
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    return {};
}
