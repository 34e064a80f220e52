// Keeps one running client per user session: the first launch takes a lock and listens on a
// local socket under XDG_RUNTIME_DIR; a later launch asks it to bring its window back and
// ends. The socket and the lock file are for their owner only.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kSocketName = "vyrotv-instance";
    static constexpr const char *kLockSuffix = ".lock";
    static constexpr const char *kReopenMessage = "reopen\n";
    // How long a launch that lost the race waits for the winner to answer.
    static constexpr int kHandOverWaitMs = 3000;

    // What a launch does: run as the session's client (this object listens), leave after
    // handing its reopen request to the running client, or leave because a client holds
    // the session but cannot be reached (see error()).
    enum class Launch { Run, HandedOver, Unreachable };

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // "$XDG_RUNTIME_DIR/vyrotv-instance" (the platform's runtime folder when unset).
    static QString socketPath();
    static QString lockPath();

    // True when a running instance took the reopen request (this process should end);
    // waits at most `timeoutMs` for it.
    static bool notifyRunningInstance(int timeoutMs = 1000);

    // The whole launch: a running client gets the reopen request, else this one listens.
    Launch launch();
    // The launch after no running client answered: listen, or, when another launch holds
    // the lock (two launches in the same instant), hand the request over as soon as it answers.
    Launch listenOrHandOver(int waitMs = kHandOverWaitMs);

    // Takes the session's lock and starts listening, replacing a socket file left by a
    // client that ended without removing it. False while another launch holds the lock,
    // or when the socket cannot be made (see error()).
    bool listen();
    bool isListening() const;
    // Why the last listen() failed.
    QString error() const { return m_error; }

signals:
    // Another launch asked for the window.
    void reopenRequested();

private:
    bool takeLock();
    void releaseLock();
    void acceptConnections();

    QLocalServer *m_server = nullptr;
    int m_lockFd = -1;
    QString m_error;
};
