#include "platform/CredentialStore.h"
#include "platform/LazyLibrary.h"
#include "platform/StartupTrace.h"

// GLib's headers use "signals" as a field name, which Qt's headers define away; they may
// come after Qt's (in a unity build a batch includes other sources first).
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>

#include <thread>

namespace {

// libsecret and the libraries under it, opened on first use by the store's own thread,
// which also bears their loading.
#define VYRO_SECRET_FUNCTIONS(X)                                                                   \
    X(secret_password_lookupv_sync)                                                                \
    X(secret_password_storev_sync)                                                                 \
    X(secret_password_clearv_sync)                                                                 \
    X(secret_password_free)

struct SecretLibrary : LazyTable<SecretLibrary> {
    static constexpr char kLibraryName[] = "libsecret-1.so.0";
    VYRO_SECRET_FUNCTIONS(VYRO_LAZY_POINTER)
    void resolve(LazyLibrary &library) { VYRO_SECRET_FUNCTIONS(VYRO_LAZY_RESOLVE) }
};

const char *const kSchemaName = "org.vyrotv.VyroTV.Credential";
const char *const kScopeAttribute = "scope";
const char *const kKeyAttribute = "key";
const char *const kDefaultScope = "VyroTV";

const SecretSchema *schema() {
    static const SecretSchema s = [] {
        SecretSchema v{};
        v.name = kSchemaName;
        v.flags = SECRET_SCHEMA_NONE;
        v.attributes[0] = {kScopeAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        v.attributes[1] = {kKeyAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        v.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return v;
    }();
    return &s;
}

// The attribute table of one entry; the strings are owned by the table.
struct Attributes {
    Attributes(const QString &scope, const QString &key)
        : table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free)) {
        g_hash_table_insert(table, g_strdup(kScopeAttribute), g_strdup(scope.toUtf8().constData()));
        g_hash_table_insert(table, g_strdup(kKeyAttribute), g_strdup(key.toUtf8().constData()));
    }
    ~Attributes() { g_hash_table_unref(table); }
    Attributes(const Attributes &) = delete;
    Attributes &operator=(const Attributes &) = delete;
    GHashTable *table;
};

QString takeMessage(GError *error) {
    const QString text = error ? QString::fromUtf8(error->message) : QString();
    if (error)
        g_error_free(error);
    return text;
}

} // namespace

CredentialStore &CredentialStore::shared() {
    // Never destroyed: its thread may still wait for the service while the process ends.
    static CredentialStore *store = new CredentialStore;
    return *store;
}

CredentialStore::CredentialStore() : m_scope(QString::fromLatin1(kDefaultScope)) {}

void CredentialStore::setScope(const QString &scope) {
    QMutexLocker lock(&m_mutex);
    if (scope == m_scope)
        return;
    m_scope = scope;
    ++m_generation;
    m_reading.clear();
    if (m_persistent)
        m_copy.clear();
}

QString CredentialStore::scope() const {
    QMutexLocker lock(&m_mutex);
    return m_scope;
}

bool CredentialStore::isPersistent() const {
    QMutexLocker lock(&m_mutex);
    return m_persistent;
}

std::optional<QString> CredentialStore::value(const QString &key) {
    QMutexLocker lock(&m_mutex);
    for (;;) {
        if (auto it = m_copy.constFind(key); it != m_copy.constEnd())
            return *it;
        if (!m_persistent)
            return std::nullopt;
        if (!m_reading.contains(key)) {
            m_reading.insert(key);
            enqueue({Call::Kind::Read, m_scope, key, QString(), m_generation});
        }
        // The lock is free while the service answers: other threads read the copy.
        m_settled.wait(&m_mutex);
    }
}

std::optional<QString> CredentialStore::cachedValue(const QString &key) const {
    QMutexLocker lock(&m_mutex);
    return m_copy.value(key, std::nullopt);
}

void CredentialStore::prefetch(const QStringList &keys) {
    QMutexLocker lock(&m_mutex);
    if (!m_persistent)
        return;
    for (const QString &key : keys) {
        if (m_copy.contains(key) || m_reading.contains(key))
            continue;
        m_reading.insert(key);
        enqueue({Call::Kind::Read, m_scope, key, QString(), m_generation});
    }
}

void CredentialStore::setValue(const QString &key, const QString &value) {
    QMutexLocker lock(&m_mutex);
    m_copy.insert(key, value);
    if (m_persistent)
        enqueue({Call::Kind::Store, m_scope, key, value, m_generation});
}

void CredentialStore::remove(const QString &key) {
    QMutexLocker lock(&m_mutex);
    m_copy.insert(key, std::nullopt);
    if (m_persistent)
        enqueue({Call::Kind::Clear, m_scope, key, QString(), m_generation});
}

bool CredentialStore::waitForPendingCalls(int msecs) {
    const QDeadlineTimer deadline(msecs);
    QMutexLocker lock(&m_mutex);
    while (!m_calls.empty() || m_calling) {
        if (!m_settled.wait(&m_mutex, deadline))
            return m_calls.empty() && !m_calling;
    }
    return true;
}

bool CredentialStore::finishBeforeQuit(int msecs) {
    if (waitForPendingCalls(msecs))
        return true;
    qWarning().noquote() << QStringLiteral(
                                "The secure credential store has not answered within %1 ms; "
                                "the sign-in changes it has not taken yet are lost with this "
                                "process.")
                                .arg(msecs);
    return false;
}

void CredentialStore::enqueue(Call call) {
    // A change waiting for its turn is replaced by a newer change of the same entry: the
    // service then sees only the last one (one call, not one per click of the tick).
    if (call.kind != Call::Kind::Read) {
        std::erase_if(m_calls, [&call](const Call &queued) {
            return queued.kind != Call::Kind::Read && queued.scope == call.scope &&
                   queued.key == call.key;
        });
    }
    m_calls.push_back(std::move(call));
    if (!m_threadStarted) {
        m_threadStarted = true;
        std::thread(&CredentialStore::run, this).detach();
    }
    m_wake.wakeOne();
}

void CredentialStore::run() {
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (m_calls.empty())
            m_wake.wait(&m_mutex);
        const Call call = std::move(m_calls.front());
        m_calls.pop_front();
        m_calling = true;
        std::optional<QString> logLine;
        if (m_persistent) {
            lock.unlock();
            const Answer answer = perform(call);
            lock.relock();
            if (!answer.ok)
                logLine = fallBackToMemory(call, answer.error);
            else if (call.kind == Call::Kind::Read && call.generation == m_generation &&
                     !m_copy.contains(call.key))
                // A change made while the read was under way is newer than what it found.
                m_copy.insert(call.key, answer.value);
        }
        if (call.kind == Call::Kind::Read && call.generation == m_generation)
            m_reading.remove(call.key);
        if (logLine) {
            // Logging reads the copy (the ticket's redaction): never with the lock held.
            lock.unlock();
            qWarning().noquote() << *logLine;
            lock.relock();
        }
        m_calling = false;
        m_settled.wakeAll();
    }
}

CredentialStore::Answer CredentialStore::perform(const Call &call) {
    const SecretLibrary *library = SecretLibrary::instance();
    if (!library)
        return {false, std::nullopt, SecretLibrary::errorString()};
    Attributes attributes(call.scope, call.key);
    GError *error = nullptr;
    switch (call.kind) {
    case Call::Kind::Read: {
        if (StartupTrace::isEnabled())
            StartupTrace::mark(("keyring read: " + call.key.toUtf8()).constData());
        gchar *secret =
            library->secret_password_lookupv_sync(schema(), attributes.table, nullptr, &error);
        StartupTrace::mark("keyring answered");
        if (error)
            return {false, std::nullopt, takeMessage(error)};
        Answer answer{true, std::nullopt, QString()};
        if (secret) {
            answer.value = QString::fromUtf8(secret);
            library->secret_password_free(secret);
        }
        return answer;
    }
    case Call::Kind::Store: {
        const QByteArray label = QStringLiteral("VyroTV: %1").arg(call.key).toUtf8();
        const bool stored = library->secret_password_storev_sync(
            schema(), attributes.table, SECRET_COLLECTION_DEFAULT, label.constData(),
            call.value.toUtf8().constData(), nullptr, &error);
        // A dismissed unlock prompt fails without an error.
        if (!stored || error)
            return {false, std::nullopt,
                    error ? takeMessage(error) : QStringLiteral("the item was not stored")};
        return {true, std::nullopt, QString()};
    }
    case Call::Kind::Clear:
        // FALSE without an error only means there was nothing to delete.
        library->secret_password_clearv_sync(schema(), attributes.table, nullptr, &error);
        if (error)
            return {false, std::nullopt, takeMessage(error)};
        return {true, std::nullopt, QString()};
    }
    return {false, std::nullopt, QStringLiteral("unknown call")};
}

std::optional<QString> CredentialStore::fallBackToMemory(const Call &failed,
                                                         const QString &reason) {
    if (!m_persistent)
        return std::nullopt;
    m_persistent = false;
    // Changes still waiting are in the copy already; reads find nothing more to ask.
    m_calls.clear();
    m_reading.clear();
    const QString what = failed.kind == Call::Kind::Read
                             ? QStringLiteral("is unavailable")
                             : QStringLiteral("did not take \"%1\"").arg(failed.key);
    return QStringLiteral("The secure credential store %1 (%2); the sign-in state is kept in "
                          "memory only.")
        .arg(what, reason);
}
