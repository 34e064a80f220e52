// Keeps one running client per user session: the first launch listens on a local socket
// under XDG_RUNTIME_DIR; a later launch finds it there, asks it to bring its window back
// and ends. The socket is readable by its owner only.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kSocketName = "vyrotv-instance";
    static constexpr const char *kReopenMessage = "reopen\n";

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // "$XDG_RUNTIME_DIR/vyrotv-instance" (the platform's runtime folder when unset).
    static QString socketPath();

    // True when a running instance took the reopen request (this process should end);
    // waits at most `timeoutMs` for it.
    static bool notifyRunningInstance(int timeoutMs = 1000);

    // Starts listening, replacing a socket file that no live instance answers on.
    bool listen();
    bool isListening() const;

signals:
    // Another launch asked for the window.
    void reopenRequested();

private:
    void acceptConnections();
    QLocalServer *m_server = nullptr;
};
