#include "platform/HttpSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

#include <curl/curl.h>

#include <array>
#include <mutex>

namespace {

// Languages named in Accept-Language, the first of the locale's list weighted most.
constexpr int kMaxLanguages = 6;

struct Shared {
    CURLSH *share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    QByteArray acceptLanguage;

    QMutex seamsMutex;
    QByteArray caBlob; // the system's authorities and the tests' own, when the tests add some
    QHash<QByteArray, QByteArray> resolve; // "host:port" -> "host:port:address,address"
};

void lockShared(CURL *, curl_lock_data data, curl_lock_access, void *user) {
    static_cast<Shared *>(user)->locks[size_t(data)].lock();
}

void unlockShared(CURL *, curl_lock_data data, void *user) {
    static_cast<Shared *>(user)->locks[size_t(data)].unlock();
}

QByteArray languagesOfTheLocale() {
    QByteArray value;
    int count = 0;
    for (const QString &language : QLocale::system().uiLanguages()) {
        if (language == QLatin1String("C") || language.isEmpty() || count == kMaxLanguages)
            continue;
        if (!value.isEmpty())
            value += ", ";
        value += language.toLatin1();
        if (count > 0)
            value += ";q=0." + QByteArray::number(10 - count);
        ++count;
    }
    return value.isEmpty() ? QByteArrayLiteral("en") : value;
}

// Made once, on first use, and kept for the whole run: transfers on any thread may use it
// until the process ends.
Shared &shared() {
    static Shared *made = [] {
        HttpSession::setUp();
        auto *s = new Shared;
        s->share = curl_share_init();
        curl_share_setopt(s->share, CURLSHOPT_LOCKFUNC, lockShared);
        curl_share_setopt(s->share, CURLSHOPT_UNLOCKFUNC, unlockShared);
        curl_share_setopt(s->share, CURLSHOPT_USERDATA, s);
        curl_share_setopt(s->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(s->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(s->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(s->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_PSL);
        s->acceptLanguage = languagesOfTheLocale();
        return s;
    }();
    return *made;
}

} // namespace

void HttpSession::setUp() {
    static std::once_flag done;
    std::call_once(done, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {
// Registered with the application object, which runs it as it is made. This file is linked
// into every program that sends a request (each transfer configures its handle here).
void setUpHttpWithTheApplication() {
    HttpSession::setUp();
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(setUpHttpWithTheApplication)

curl_slist *HttpSession::configure(CURL *easy) {
    Shared &s = shared();
    curl_easy_setopt(easy, CURLOPT_SHARE, s.share);
    // The cookie engine on, reading no file; with no jar named nothing is written.
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
    QMutexLocker locker(&s.seamsMutex);
    if (!s.caBlob.isEmpty()) {
        curl_blob blob{s.caBlob.data(), size_t(s.caBlob.size()), CURL_BLOB_COPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl_slist *resolve = nullptr;
    for (const QByteArray &entry : std::as_const(s.resolve))
        resolve = curl_slist_append(resolve, entry.constData());
    if (resolve)
        curl_easy_setopt(easy, CURLOPT_RESOLVE, resolve);
    return resolve;
}

QByteArray HttpSession::acceptLanguage() {
    return shared().acceptLanguage;
}

void HttpSession::setExtraAuthorities(const QByteArray &pem) {
    Shared &s = shared();
    QByteArray blob;
    if (!pem.isEmpty()) {
        // Beside the system's own authorities, which a blob would otherwise replace.
        CURL *probe = curl_easy_init();
        char *systemFile = nullptr;
        curl_easy_getinfo(probe, CURLINFO_CAINFO, &systemFile);
        QFile system(QString::fromLocal8Bit(systemFile ? systemFile : ""));
        if (system.open(QIODevice::ReadOnly))
            blob = system.readAll() + '\n';
        curl_easy_cleanup(probe);
        blob += pem;
    }
    QMutexLocker locker(&s.seamsMutex);
    s.caBlob = blob;
}

void HttpSession::setHostAddresses(const QString &host, quint16 port,
                                   const QList<QHostAddress> &addresses) {
    Shared &s = shared();
    const QByteArray key = host.toLatin1() + ':' + QByteArray::number(port);
    QByteArray entry;
    for (const QHostAddress &address : addresses) {
        entry += entry.isEmpty() ? key + ':' : QByteArray(",");
        const QByteArray text = address.toString().toLatin1();
        entry += address.protocol() == QAbstractSocket::IPv6Protocol ? '[' + text + ']' : text;
    }
    QMutexLocker locker(&s.seamsMutex);
    if (entry.isEmpty())
        s.resolve.remove(key);
    else
        s.resolve.insert(key, entry);
}
