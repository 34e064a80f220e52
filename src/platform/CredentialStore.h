// The secure credential store: one text entry per key in the desktop's Secret Service, behind
// an in-memory copy (write-through). Without a secret service the entries live in this
// process's memory only; nothing is ever written in the clear.
#pragma once

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <deque>
#include <optional>

class CredentialStore {
public:
    // How long the end of the process waits for changes the service has not taken yet.
    static constexpr int kQuitWaitMs = 10000;

    static CredentialStore &shared();

    // The entry under `key`, or nothing when none is stored. An entry this process has
    // neither read nor written yet is read first; the caller waits for that answer
    // (prefetch() at the start of a launch reads the entries it will need).
    std::optional<QString> value(const QString &key);
    // What the copy holds for `key` now, never waiting: nothing also when the entry has
    // not been read yet (a text this process never had cannot be in anything it holds).
    std::optional<QString> cachedValue(const QString &key) const;
    // Creates or replaces the entry under `key`: in the copy at once, in the keyring when
    // the service has taken it.
    void setValue(const QString &key, const QString &value);
    // Deletes the entry under `key`; a missing entry is not an error.
    void remove(const QString &key);
    // Reads the entries under `keys` into the in-memory copy on the store's thread, so
    // that a later value() finds them there, or waits only for the rest of the read. Asked
    // at the start of a launch, well before the entries are needed.
    void prefetch(const QStringList &keys);

    // Waits until the service has answered every call asked for so far, at most `msecs`;
    // true when nothing is left.
    bool waitForPendingCalls(int msecs);
    // The end of the process: waits for the changes not stored yet (`msecs` at most) and
    // says in the log when some were not. One of the program's quit waits (QuitWaits).
    bool finishBeforeQuit(int msecs = kQuitWaitMs);

    // Entries are told apart by key within one scope, so separate profiles (and test
    // processes sharing one keyring) never see each other's entries. Changing the
    // scope forgets the in-memory copy.
    void setScope(const QString &scope);
    QString scope() const;

    // False once the secret service proved unreachable or failed a call: from then on
    // this process keeps its entries in memory only.
    bool isPersistent() const;

    CredentialStore(const CredentialStore &) = delete;
    CredentialStore &operator=(const CredentialStore &) = delete;

private:
    struct Call {
        enum class Kind { Read, Store, Clear } kind;
        QString scope;
        QString key;
        QString value;
        quint64 generation;
    };
    struct Answer {
        bool ok = false;
        std::optional<QString> value; // a read's entry
        QString error;
    };

    CredentialStore();
    // Queues `call` (the lock held) and starts the thread on first use.
    void enqueue(Call call);
    // The store's own thread: calls the service one after the other, in the order asked, so
    // that no caller (nor the log's redaction, which reads the copy) waits on an unlock prompt.
    void run();
    static Answer perform(const Call &call);
    // Called with the lock held: the copy already holds every value this process has
    // written, so it simply becomes the only place they live. Gives the log line to write
    // once the lock is released, or nothing when the store was already in memory only.
    std::optional<QString> fallBackToMemory(const Call &failed, const QString &reason);

    mutable QMutex m_mutex;
    QWaitCondition m_wake;    // a call was queued
    QWaitCondition m_settled; // a call was answered
    QString m_scope;
    quint64 m_generation = 0; // counts scope changes: answers of an earlier scope are dropped
    QHash<QString, std::optional<QString>> m_copy; // keys read or written so far
    QSet<QString> m_reading;                       // keys whose read is queued or running
    std::deque<Call> m_calls;
    bool m_calling = false; // a call is with the service now
    bool m_persistent = true;
    bool m_threadStarted = false;
};
