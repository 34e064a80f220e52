// Drives the reachability monitor from a file holding "online" or "offline", for tests that
// start the client as a program. Used only when VYROTV_REACHABILITY_FILE names a file, and
// built only into clients made for tests (VYRO_TEST_HOOKS).
#pragma once

#include <QObject>

class DrivenReachabilitySource;
class QFileSystemWatcher;

class ReachabilityControlFile : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kEnvironmentVariable = "VYROTV_REACHABILITY_FILE";

    // Installs the file-driven source on the shared monitor when the variable is set.
    static void installFromEnvironment();

private:
    explicit ReachabilityControlFile(const QString &path);
    void reread();

    QString m_path;
    DrivenReachabilitySource *m_source = nullptr;
    QFileSystemWatcher *m_watcher = nullptr;
};
