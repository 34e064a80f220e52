// The secure credential store: one text entry per key in the desktop's Secret Service,
// with an in-memory copy in front of it (write-through). Without a secret service the
// entries live in this process's memory only; nothing is ever written in the clear.
#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

class CredentialStore {
public:
    static CredentialStore &shared();

    // The entry under `key`, or nothing when none is stored.
    std::optional<QString> value(const QString &key);
    // Creates or replaces the entry under `key`.
    void setValue(const QString &key, const QString &value);
    // Deletes the entry under `key`; a missing entry is not an error.
    void remove(const QString &key);
    // Reads the entries under `keys` into the in-memory copy on a worker thread, so that a
    // later value() finds them there, or waits only for the rest of the read. The secret
    // service's first answer takes tens of milliseconds; the client asks for the sign-in
    // state at the start of a launch, before it is needed.
    void prefetch(const QStringList &keys);

    // Entries are told apart by key within one scope, so separate profiles (and test
    // processes sharing one keyring) never see each other's entries. Changing the
    // scope forgets the in-memory copy.
    void setScope(const QString &scope);
    QString scope() const;

    // False once the secret service proved unreachable: from then on this process
    // keeps its entries in memory only.
    bool isPersistent() const;

    CredentialStore(const CredentialStore &) = delete;
    CredentialStore &operator=(const CredentialStore &) = delete;

private:
    CredentialStore();
    // True when libsecret is loaded (the first call loads it); otherwise falls back to
    // memory and answers false.
    bool loadSecretService();
    void fallBackToMemory(const QString &reason);

    mutable QMutex m_mutex;
    QString m_scope;
    QHash<QString, std::optional<QString>> m_copy; // keys read or written so far
    bool m_persistent = true;
};
