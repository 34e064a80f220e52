#include "platform/CredentialStore.h"
#include "platform/LazyLibrary.h"
#include "platform/StartupTrace.h"

// GLib's headers use "signals" as a field name, which Qt's headers define away; they may
// come after Qt's (in a unity build a batch includes other sources first).
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <QDebug>
#include <QMutexLocker>
#include <QThreadPool>

namespace {

// libsecret and the libraries under it, opened on first use: the launch reads the sign-in
// state on a worker thread (prefetch), which then also bears their loading.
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
    static CredentialStore store;
    return store;
}

CredentialStore::CredentialStore() : m_scope(QString::fromLatin1(kDefaultScope)) {}

void CredentialStore::setScope(const QString &scope) {
    QMutexLocker lock(&m_mutex);
    if (scope == m_scope)
        return;
    m_scope = scope;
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
    if (auto it = m_copy.constFind(key); it != m_copy.constEnd())
        return *it;
    if (!m_persistent || !loadSecretService())
        return std::nullopt;

    const SecretLibrary *library = SecretLibrary::instance();
    Attributes attributes(m_scope, key);
    GError *error = nullptr;
    if (StartupTrace::isEnabled())
        StartupTrace::mark(("keyring read: " + key.toUtf8()).constData());
    gchar *secret =
        library->secret_password_lookupv_sync(schema(), attributes.table, nullptr, &error);
    StartupTrace::mark("keyring answered");
    if (error) {
        fallBackToMemory(takeMessage(error));
        return std::nullopt;
    }
    std::optional<QString> result;
    if (secret) {
        result = QString::fromUtf8(secret);
        library->secret_password_free(secret);
    }
    m_copy.insert(key, result);
    return result;
}

void CredentialStore::prefetch(const QStringList &keys) {
    QThreadPool::globalInstance()->start([this, keys] {
        for (const QString &key : keys)
            value(key);
    });
}

void CredentialStore::setValue(const QString &key, const QString &value) {
    QMutexLocker lock(&m_mutex);
    m_copy.insert(key, value);
    if (!m_persistent || !loadSecretService())
        return;

    Attributes attributes(m_scope, key);
    const QByteArray label = QStringLiteral("VyroTV: %1").arg(key).toUtf8();
    GError *error = nullptr;
    const bool stored = SecretLibrary::instance()->secret_password_storev_sync(
        schema(), attributes.table, SECRET_COLLECTION_DEFAULT, label.constData(),
        value.toUtf8().constData(), nullptr, &error);
    if (!stored || error)
        fallBackToMemory(error ? takeMessage(error) : QStringLiteral("the item was not stored"));
}

void CredentialStore::remove(const QString &key) {
    QMutexLocker lock(&m_mutex);
    m_copy.insert(key, std::nullopt);
    if (!m_persistent || !loadSecretService())
        return;

    Attributes attributes(m_scope, key);
    GError *error = nullptr;
    // FALSE without an error only means there was nothing to delete.
    SecretLibrary::instance()->secret_password_clearv_sync(schema(), attributes.table, nullptr,
                                                           &error);
    if (error)
        fallBackToMemory(takeMessage(error));
}

bool CredentialStore::loadSecretService() {
    if (SecretLibrary::instance())
        return true;
    fallBackToMemory(SecretLibrary::errorString());
    return false;
}

void CredentialStore::fallBackToMemory(const QString &reason) {
    // Called with the lock held; the copy already holds every value this process has
    // written, so it simply becomes the only place they live.
    m_persistent = false;
    qWarning().noquote() << "The secure credential store is unavailable (" + reason +
                                "); the sign-in state is kept in memory only.";
}
