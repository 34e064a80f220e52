// The client started as a program and driven through its test hooks (lines on its standard
// input, answers on its standard output): what it writes is gathered as it comes, and a
// client still running when the test ends is killed.
#pragma once

#include "support/ProcessRunner.h"
#include "support/TempHome.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// A test that drives the client through its hooks skips in a build made without them.
#ifdef VYRO_TEST_HOOKS
#define VYRO_SKIP_WITHOUT_TEST_HOOKS()                                                             \
    do {                                                                                           \
    } while (false)
#else
#define VYRO_SKIP_WITHOUT_TEST_HOOKS()                                                             \
    QSKIP("drives the client through its test hooks: configure with -DVYRO_TEST_HOOKS=ON "         \
          "(./test.sh does)")
#endif

class HookedClient : public QProcess {
public:
    HookedClient() {
        connect(this, &QProcess::readyReadStandardOutput, this,
                [this] { m_output += readAllStandardOutput(); });
        connect(this, &QProcess::readyReadStandardError, this,
                [this] { m_errors += readAllStandardError(); });
    }
    ~HookedClient() override {
        if (state() != QProcess::NotRunning) {
            kill();
            waitForFinished(5000);
        }
    }
    HookedClient(const HookedClient &) = delete;
    HookedClient &operator=(const HookedClient &) = delete;

    // The environment of a client whose home is `home` and whose bundle folder is `bundle`
    // (ClientBundle::write), with its hooks on and the network state read from the bundle.
    // Its keyring entries are its home's own: another test's client signed in meanwhile is
    // not signed in here.
    static QProcessEnvironment environment(const QString &home, const QString &bundle) {
        QProcessEnvironment env = TempHome::environment(home);
        env.insert("VYROTV_TEST_KEYRING_SCOPE", "VyroTV test " + home);
        env.insert("VYROTV_BUNDLE_DIR", bundle);
        env.insert("VYROTV_REACHABILITY_FILE", bundle + "/network");
        env.insert("VYROTV_TEST_COMMANDS", "1");
        return env;
    }

    // Starts the client with `env`; false when it does not start.
    bool launch(const QProcessEnvironment &env) {
        setProcessEnvironment(env);
        start(ProcessRunner::clientPath(), {});
        return waitForStarted(10000);
    }

    void send(const QString &command) { write(command.toUtf8() + '\n'); }

    // All the client has written so far, on its standard output and on its standard error
    // (what is still to be read is read first, so no event needs to have been handled).
    QByteArray &output() {
        m_output += readAllStandardOutput();
        return m_output;
    }
    QByteArray &errors() {
        m_errors += readAllStandardError();
        return m_errors;
    }

private:
    QByteArray m_output, m_errors;
};
