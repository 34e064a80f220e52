/*
 * Starts one child process per run with a prepared environment and collects its output and the way
 * it ended. The setters change only the stored copy of the environment, so this process is
 * untouched and the settings carry over to each later run. The static methods build paths below
 * the build folder.
 */
#include "ProcessRunner.h"

#include "TempHome.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

ProcessRunner::ProcessRunner(const QString &program)
    : m_program(program), m_environment(QProcessEnvironment::systemEnvironment()) {}

// Works on the variables set so far; a setEnv that follows has the last word.
void ProcessRunner::setHome(const QString &home) {
    m_environment = TempHome::environment(home, m_environment);
}

void ProcessRunner::setEnv(const QString &name, const QString &value) {
    m_environment.insert(name, value);
}

void ProcessRunner::unsetEnv(const QString &name) {
    m_environment.remove(name);
}

ProcessResult ProcessRunner::run(const QStringList &arguments, int timeoutMs,
                                 const QByteArray &input) const {
    ProcessResult result;
    QProcess process;
    process.setProgram(m_program);
    process.setArguments(arguments);
    process.setProcessEnvironment(m_environment);
    if (!m_workingDirectory.isEmpty())
        process.setWorkingDirectory(m_workingDirectory);
    process.start();
    if (!process.waitForStarted(10000)) {
        result.err = process.errorString().toUtf8();
        return result;
    }
    result.started = true;
    if (!input.isEmpty())
        process.write(input);
    // Gives a child that reads standard input its end of file, with or without input.
    process.closeWriteChannel();

    const auto done = [&process] { return process.state() == QProcess::NotRunning; };
    // With an application object the event loop keeps turning, so objects living in this thread
    // can serve the child meanwhile.
    const bool finished = QCoreApplication::instance() ? QTest::qWaitFor(done, timeoutMs)
                                                       : process.waitForFinished(timeoutMs);
    if (!finished) {
        result.timedOut = true;
        process.kill();
        process.waitForFinished(5000);
    }
    // A killed child also reports CrashExit, so the time-out is ruled out first: it yields
    // timedOut, not crashed, and exit code -1.
    result.crashed = !result.timedOut && process.exitStatus() == QProcess::CrashExit;
    result.exitCode = result.timedOut || result.crashed ? -1 : process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err += process.readAllStandardError();
    return result;
}

QString ProcessRunner::binaryDir() {
    const QByteArray dir = qgetenv("VYRO_TEST_BINARY_DIR");
    if (!dir.isEmpty())
        return QString::fromLocal8Bit(dir);
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString(".");
}

QString ProcessRunner::helperPath(const QString &name) {
    return binaryDir() + QStringLiteral("/test-helpers/") + name;
}

QString ProcessRunner::clientPath() {
    return binaryDir() + QStringLiteral("/VyroTV");
}

QString ProcessRunner::fakeServicePath() {
    return binaryDir() + QStringLiteral("/tests/support/vyro_fakeservice");
}
