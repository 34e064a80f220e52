// Runs a helper executable (or the client) as a separate process with its own HOME
// and environment, waits with a time-out while the Qt event loop keeps running, and
// hands back the exit code and the output: "first launch, next launch" tests run the
// same program twice against the same HOME.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProcessResult {
    bool started = false;
    bool timedOut = false; // killed after the time-out
    bool crashed = false;  // ended by a signal
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    bool ok() const { return started && !timedOut && !crashed && exitCode == 0; }
};

class ProcessRunner {
public:
    explicit ProcessRunner(const QString &program);

    // HOME and the XDG folders as TempHome::apply sets them, in the child only.
    void setHome(const QString &home);
    void setEnv(const QString &name, const QString &value);
    void unsetEnv(const QString &name);
    void setWorkingDirectory(const QString &dir) { m_workingDirectory = dir; }
    QProcessEnvironment environment() const { return m_environment; }

    ProcessResult run(const QStringList &arguments = {}, int timeoutMs = 30000,
                      const QByteArray &input = {}) const;

    // Where the build puts the programs tests run: helper executables (tests/<folder>/
    // helper_<name>.cpp builds "<folder>_helper_<name>"), the client and the fake service.
    static QString helperPath(const QString &name);
    static QString clientPath();
    static QString fakeServicePath();
    static QString binaryDir(); // $VYRO_TEST_BINARY_DIR, or the running program's folder

private:
    QString m_program;
    QString m_workingDirectory;
    QProcessEnvironment m_environment;
};
