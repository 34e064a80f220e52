// Gives a test process its own HOME and XDG folders (config, cache, state, data,
// runtime) in a temporary directory, so no test touches the user's files or another
// test's, and makes QSettings follow them.
#pragma once

#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <clocale>

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString path() const { return m_dir.path(); }
    QString configHome() const { return path() + "/.config"; }
    QString cacheHome() const { return path() + "/.cache"; }
    QString stateHome() const { return path() + "/.local/state"; }
    QString runtimeDir() const { return path() + "/runtime"; }

    // Points the environment (and QSettings) at `home`, creating the XDG folders.
    static void apply(const QString &home);
    // The environment variables apply() sets for `home` (HOME and the XDG folders),
    // with the folders created; for child processes that must share a HOME.
    static QList<QPair<QString, QString>> variables(const QString &home);
    static QProcessEnvironment
    environment(const QString &home,
                QProcessEnvironment base = QProcessEnvironment::systemEnvironment());

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
};

// Runs a QtTest object inside its own temporary HOME. The application is named "VyroTV" so
// per-process folders match the client's, and the numeric locale is "C", as the client's main
// sets it for the media player.
#define VYRO_TEST_RUN(AppClass, TestObject, argc, argv)                                            \
    TempHome vyroTempHome;                                                                         \
    AppClass app(argc, argv);                                                                      \
    std::setlocale(LC_NUMERIC, "C");                                                               \
    app.setApplicationName(QStringLiteral("VyroTV"));                                              \
    app.setApplicationVersion(QStringLiteral(VYRO_APP_VERSION));                                   \
    QTEST_SET_MAIN_SOURCE_PATH                                                                     \
    TestObject tc;                                                                                 \
    return QTest::qExec(&tc, argc, argv);

#ifdef VYRO_TEST_PROGRAM
// The folder's tests share one program (TestRegistry.h): the test's file name, without
// its extension, is the first argument that picks it; one test still runs per process.
#include "support/TestRegistry.h"
// The registration variable is named after the test class: a folder's test files may be
// compiled together in one batch (a unity build), where a fixed name would clash.
#define VYRO_TEST_MAIN_IMPL(AppClass, TestObject)                                                  \
    [[maybe_unused]] static const bool vyroTestRegistered_##TestObject =                           \
        vyro::test::registerTest(__FILE__, [](int argc, char *argv[]) -> int {                     \
            VYRO_TEST_RUN(AppClass, TestObject, argc, argv)                                        \
        });
#else
#define VYRO_TEST_MAIN_IMPL(AppClass, TestObject)                                                  \
    int main(int argc, char *argv[]) { VYRO_TEST_RUN(AppClass, TestObject, argc, argv) }
#endif

#define VYRO_TEST_MAIN(TestObject) VYRO_TEST_MAIN_IMPL(QApplication, TestObject)
#define VYRO_TEST_MAIN_CORE(TestObject) VYRO_TEST_MAIN_IMPL(QCoreApplication, TestObject)
