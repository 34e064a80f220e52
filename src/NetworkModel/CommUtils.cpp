#include "NetworkModel/CommUtils.h"

#include "BaseKit/utils/Encoding.h"
#include "BaseKit/utils/KeyedArchiver.h"
#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/ServiceConfig.h"
#include "NetworkModel/UserInfoData.h"
#include "platform/CredentialStore.h"
#include "platform/LazyLibrary.h"
#include "platform/LogRedaction.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <sys/utsname.h>

#include <cmath>

namespace {

// libcrypto, opened on first use: only signing in encrypts with it, and it is the largest
// library the client would otherwise load, and relocate, at every start.
#define VYRO_CRYPTO_FUNCTIONS(X)                                                                   \
    X(d2i_X509)                                                                                    \
    X(X509_free)                                                                                   \
    X(X509_get_pubkey)                                                                             \
    X(EVP_PKEY_free)                                                                               \
    X(EVP_PKEY_CTX_new_from_pkey)                                                                  \
    X(EVP_PKEY_CTX_free)                                                                           \
    X(EVP_PKEY_get_size)                                                                           \
    X(EVP_PKEY_encrypt_init)                                                                       \
    X(EVP_PKEY_CTX_set_rsa_padding)                                                                \
    X(EVP_PKEY_encrypt)                                                                            \
    X(ERR_clear_error)

// The function list above is expanded twice here, once to declare a pointer for each name and once
// to resolve it. A new libcrypto call therefore needs one more entry in that list and nothing else
// in this struct.
struct CryptoLibrary : LazyTable<CryptoLibrary> {
    static constexpr char kLibraryName[] = "libcrypto.so.3";
    VYRO_CRYPTO_FUNCTIONS(VYRO_LAZY_POINTER)
    void resolve(LazyLibrary &library) { VYRO_CRYPTO_FUNCTIONS(VYRO_LAZY_RESOLVE) }
};

const QLatin1StringView kCertificateBegin("-----BEGIN CERTIFICATE-----");
const QLatin1StringView kCertificateEnd("-----END CERTIFICATE-----");
// PKCS#1 v1.5 needs 11 bytes of padding; the service's blocks leave one more.
constexpr int kBlockOverhead = 12;

// These hold UTF-8 bytes, so they must go through QString::fromUtf8 before arg() fills in the
// number; a Latin-1 conversion would garble the Chinese text.
const char *const kMinutesAgo = "%1分钟前";
const char *const kHoursAgo = "%1小时前";
const char *const kUploadTimeFormat = "yyyy-MM-dd HH:mm";

// These strings are the keys under which values already lie in users' settings. Changing one makes
// the stored value unreachable, and the setting falls back to its default.
const char *const kRsaKeyDefault = "vyrotv.iphone.rsakey";
const char *const kNonWifiAlterDefault = "vyrotv.iphone.nonwifi";
const char *const kNonWifiDownloadDefault = "vyrotv.iphone.nonwifidownload";
const char *const kPlayRecordsClickDefault = "vyrotv.iphone.playrecordsclick";
const char *const kUserFavoritesClickDefault = "vyrotv.iphone.userfavoritesclick";
const char *const kDownloadsClickDefault = "vyrotv.iphone.downloadsclick";
const char *const kFirstUpdateAndStartDefault = "FirstUpdateAndStart";
const char *const kDownDefineDefault = "downDefineType";
const char *const kReviewStateDefault = "reviewState";
const char *const kFirstRewriteReviewUserDefault = "firstRewriteReviewUser";

// Guards the two overrides below. An override without a value means that ServiceConfig is asked;
// one holding an empty string is still an override, so an empty g_pin switches the pin check off
// even when the configuration names a pin.
QMutex g_settingsMutex;
std::optional<QString> g_pin;
std::optional<QString> g_reviewStandIn;

// The record's archive as Base64 text, or nothing when it cannot be archived.
std::optional<QString> archivedText(const std::shared_ptr<UserInfoData> &user) {
    // The record is wrapped as ArchivablePtr, and storedRecord takes the same type out of the
    // variant. The two must stay alike, or stored records no longer restore.
    const QByteArray bytes =
        KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(user)));
    if (bytes.isEmpty())
        return std::nullopt;
    return Encoding::base64EncodedString(bytes);
}

// The record stored under `key`, or null when there is none or it does not restore.
std::shared_ptr<UserInfoData> storedRecord(const QString &key) {
    const auto text = CredentialStore::shared().value(key);
    if (!text)
        return nullptr;
    const QVariant root =
        KeyedArchiver::unarchiveObjectWithData(Encoding::base64DecodedData(*text));
    // The cast gives null both for an archive that did not restore and for one whose root is
    // another class, so callers have a single failure to test for.
    return std::dynamic_pointer_cast<UserInfoData>(root.value<ArchivablePtr>());
}

UserDefaults &defaults() {
    return UserDefaults::standardUserDefaults();
}

void writeDefault(const char *key, const QVariant &value) {
    defaults().setObject(value, QString::fromLatin1(key));
    defaults().synchronize();
}

QString defaultText(const char *key) {
    return defaults().stringForKey(QString::fromLatin1(key));
}

// The DER bytes between the first begin and the first end marker, or nothing.
QByteArray certificateDer(const QString &pem) {
    // Both searches start at the front of the text, so an end marker standing before the begin
    // marker yields nothing, even if another follows later.
    const qsizetype begin = pem.indexOf(kCertificateBegin);
    const qsizetype end = pem.indexOf(kCertificateEnd);
    if (begin < 0 || end < 0)
        return {};
    const qsizetype bodyStart = begin + kCertificateBegin.size();
    // This test also keeps the length given to mid() from being negative; mid() takes -1 to mean
    // everything up to the end.
    if (end < bodyStart)
        return {};
    // Characters outside the Base64 alphabet (line breaks included) are skipped.
    return QByteArray::fromBase64(pem.mid(bodyStart, end - bodyStart).trimmed().toLatin1());
}

// The 32 bytes of a hex SHA-256 pin, or nothing for a malformed one.
std::optional<QByteArray> parsePin(const QString &pin) {
    QString hex = pin;
    // Whitespace and colons go first, so a fingerprint written as colon-separated pairs passes the
    // test for exactly 64 digits. The test has to precede fromHex, which skips invalid characters
    // instead of reporting them.
    hex.remove(QRegularExpression(QStringLiteral("[\\s:]")));
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (!hexDigits.match(hex).hasMatch())
        return std::nullopt;
    return QByteArray::fromHex(hex.toLatin1());
}

} // namespace

CommUtils::PublicKey CommUtils::getPublicKey(const QString &pemText) {
    return getPublicKey(pemText, rsaCertificatePin());
}

// Each step can end in null: the library does not load, the text holds no certificate, the DER
// does not parse, the pin differs, or the key cannot be extracted. The pin is checked before the
// key is taken out, so no key of a refused certificate reaches the caller.
CommUtils::PublicKey CommUtils::getPublicKey(const QString &pemText, const QString &pinnedSha256) {
    const CryptoLibrary *crypto = CryptoLibrary::instance();
    if (!crypto) {
        qWarning().noquote() << CryptoLibrary::errorString();
        return nullptr;
    }
    const QByteArray der = certificateDer(pemText);
    if (der.isEmpty())
        return nullptr;
    // d2i_X509 moves this pointer past the bytes it parsed. It works on a copy of the start
    // address, which is needed again below to measure the certificate.
    const auto *cursor = reinterpret_cast<const unsigned char *>(der.constData());
    std::unique_ptr<X509, decltype(crypto->X509_free)> certificate(
        crypto->d2i_X509(nullptr, &cursor, der.size()), crypto->X509_free);
    if (!certificate) {
        // OpenSSL keeps its errors in a queue for each thread. Entries left behind could be taken
        // for the failure of a later, unrelated call on this thread.
        crypto->ERR_clear_error();
        return nullptr;
    }
    // A pin of nothing but whitespace counts as no pin. A malformed one does not: parsePin gives
    // nothing and the certificate is refused.
    if (!pinnedSha256.trimmed().isEmpty()) {
        const auto pin = parsePin(pinnedSha256);
        // Only the bytes the parser consumed are hashed. If the Base64 decodes to 900 bytes and
        // the certificate takes 890, the fingerprint covers those 890 and trailing bytes do not
        // change it.
        const QByteArray used =
            der.left(cursor - reinterpret_cast<const unsigned char *>(der.constData()));
        if (!pin || QCryptographicHash::hash(used, QCryptographicHash::Sha256) != *pin)
            return nullptr;
    }
    // X509_get_pubkey hands out a reference of its own, so the key outlives the certificate freed
    // on return. The shared pointer gives that reference back through EVP_PKEY_free.
    EVP_PKEY *key = crypto->X509_get_pubkey(certificate.get());
    if (!key) {
        crypto->ERR_clear_error();
        return nullptr;
    }
    return PublicKey(key, crypto->EVP_PKEY_free);
}

std::optional<QString> CommUtils::RSAEncrypotoTheData(const QString &plainText,
                                                      const QString &publicKeyText) {
    return RSAEncrypotoTheData(plainText, publicKeyText, rsaCertificatePin());
}

std::optional<QString> CommUtils::RSAEncrypotoTheData(const QString &plainText,
                                                      const QString &publicKeyText,
                                                      const QString &pinnedSha256) {
    const PublicKey key = getPublicKey(publicKeyText, pinnedSha256);
    if (!key)
        return std::nullopt;
    const CryptoLibrary *crypto = CryptoLibrary::instance(); // loaded by getPublicKey
    std::unique_ptr<EVP_PKEY_CTX, decltype(crypto->EVP_PKEY_CTX_free)> ctx(
        crypto->EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr), crypto->EVP_PKEY_CTX_free);
    // A 2048-bit key has blocks of 256 bytes and so takes 244 bytes of text in each. The check
    // below stops a size that leaves no room for text before it can become a divisor or a loop
    // step that never advances.
    const int blockSize = crypto->EVP_PKEY_get_size(key.get());
    const int chunkSize = blockSize - kBlockOverhead;
    // The order matters: the context is tested before it is used, and the padding can be set only
    // after encrypt_init has chosen the operation. A certificate with a key that is not RSA ends
    // here with nothing.
    if (!ctx || chunkSize <= 0 || crypto->EVP_PKEY_encrypt_init(ctx.get()) <= 0 ||
        crypto->EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0) {
        crypto->ERR_clear_error();
        return std::nullopt;
    }

    const QByteArray plain = plainText.toUtf8();
    QByteArray output;
    // Rounds up to whole blocks: 500 bytes in chunks of 244 give (500 + 243) / 244 = 3 blocks, or
    // 768 bytes.
    output.reserve((plain.size() + chunkSize - 1) / chunkSize * blockSize);
    QByteArray block(blockSize, Qt::Uninitialized);
    // For 500 bytes the chunks start at 0, 244 and 488 and hold 244, 244 and 12 bytes. The cuts
    // fall between bytes, not characters, so the receiver must join the decrypted chunks before
    // decoding UTF-8. An empty text skips the loop and gives an empty string, not a failure.
    for (qsizetype offset = 0; offset < plain.size(); offset += chunkSize) {
        const qsizetype length = std::min<qsizetype>(chunkSize, plain.size() - offset);
        // This is the buffer's capacity on the way in and the length written on the way out, so it
        // is set again for each block.
        size_t written = size_t(blockSize);
        if (crypto->EVP_PKEY_encrypt(
                ctx.get(), reinterpret_cast<unsigned char *>(block.data()), &written,
                reinterpret_cast<const unsigned char *>(plain.constData() + offset),
                size_t(length)) <= 0 ||
            written != size_t(blockSize)) {
            crypto->ERR_clear_error();
            return std::nullopt;
        }
        output.append(block);
    }
    return QString::fromLatin1(output.toBase64());
}

QString CommUtils::rsaCertificatePin() {
    QMutexLocker lock(&g_settingsMutex);
    return g_pin ? *g_pin : ServiceConfig::sharedConfig().rsaCertificateSha256();
}

void CommUtils::setRsaCertificatePin(const std::optional<QString> &pinnedSha256) {
    QMutexLocker lock(&g_settingsMutex);
    g_pin = pinnedSha256;
}

void CommUtils::saveUserData(const std::shared_ptr<UserInfoData> &user) {
    if (!user) {
        CredentialStore::shared().remove(UserInfoKey);
        return;
    }
    // When archiving fails, the record stored earlier stays in place.
    if (const auto text = archivedText(user))
        CredentialStore::shared().setValue(UserInfoKey, *text);
}

std::shared_ptr<UserInfoData> CommUtils::getUserInfo() {
    if (auto user = storedRecord(UserInfoKey))
        return user;
    return UserInfoData::create();
}

void CommUtils::saveUserTicket(const std::optional<QString> &ticket) {
    if (ticket)
        CredentialStore::shared().setValue(UserTicketKey, *ticket);
    else
        CredentialStore::shared().remove(UserTicketKey);
}

QString CommUtils::getUserTicket() {
    return CredentialStore::shared().value(UserTicketKey).value_or(QString(""));
}

void CommUtils::prefetchSignInState() {
    CredentialStore::shared().prefetch({UserInfoKey, UserTicketKey});
}

bool CommUtils::isLogin() {
    // Only the ticket decides: a stored but empty ticket counts as signed out, and a user record
    // alone does not sign anyone in.
    return !getUserTicket().isEmpty();
}

void CommUtils::redactTicketInLogs() {
    // Never waits for the keyring: a ticket not read yet is in no text of this process.
    LogRedaction::setTicketProvider(
        [] { return CredentialStore::shared().cachedValue(UserTicketKey).value_or(QString("")); });
}

void CommUtils::saveReviewTicket(const std::shared_ptr<UserInfoData> &user) {
    if (!user) {
        CredentialStore::shared().remove(ReviewUserInfoKey);
        return;
    }
    if (const auto text = archivedText(user))
        CredentialStore::shared().setValue(ReviewUserInfoKey, *text);
    // The ticket is stored beside the archive under a key of its own, because reWriteReviewTicket
    // reads it back from there and not from the record.
    const QString ticket = user->ticket();
    CredentialStore::shared().setValue(ReviewTicketKey,
                                       ticket.isEmpty() ? reviewStandInTicket() : ticket);
}

QString CommUtils::getReviewTicket() {
    return CredentialStore::shared().value(ReviewTicketKey).value_or(QString(""));
}

void CommUtils::reWriteReviewTicket() {
    // The review record decides: if none restores, the signed-in user's record and ticket both
    // stay as they are. Otherwise both are replaced, since getUserInfo reads the one and isLogin
    // the other.
    if (const auto user = storedRecord(ReviewUserInfoKey)) {
        saveUserData(user);
        saveUserTicket(getReviewTicket());
    }
}

QString CommUtils::reviewStandInTicket() {
    QMutexLocker lock(&g_settingsMutex);
    return g_reviewStandIn ? *g_reviewStandIn : ServiceConfig::sharedConfig().reviewTicket();
}

void CommUtils::setReviewStandInTicket(const std::optional<QString> &text) {
    QMutexLocker lock(&g_settingsMutex);
    g_reviewStandIn = text;
}

void CommUtils::saveRsaKey(const QString &key) {
    writeDefault(kRsaKeyDefault, key);
}

QString CommUtils::loadRsaKey() {
    const QString key = defaultText(kRsaKeyDefault);
    return key.isNull() ? QString("") : key;
}

void CommUtils::saveNonWifiAlter(bool alert) {
    writeDefault(kNonWifiAlterDefault, alert ? QStringLiteral("1") : QStringLiteral("0"));
}

bool CommUtils::getNonWifiAlter() {
    // Anything but "0" counts as on, so the alert is on until the user turns it off.
    return defaultText(kNonWifiAlterDefault).compare(QLatin1String("0"), Qt::CaseInsensitive) != 0;
}

void CommUtils::saveNonWifiDownload(bool allowed) {
    writeDefault(kNonWifiDownloadDefault, allowed ? QStringLiteral("1") : QStringLiteral("0"));
}

bool CommUtils::getNonWifiDownload() {
    // Here only "1" counts as on, the opposite default to the alert's: without a stored choice,
    // downloads outside Wi-Fi are not allowed.
    return defaultText(kNonWifiDownloadDefault).compare(QLatin1String("1"), Qt::CaseInsensitive) ==
           0;
}

void CommUtils::savePlayRecordsClick() {
    writeDefault(kPlayRecordsClickDefault, QStringLiteral("1"));
}

bool CommUtils::getPlayRecordsClick() {
    return defaultText(kPlayRecordsClickDefault).compare(QLatin1String("1"), Qt::CaseInsensitive) ==
           0;
}

void CommUtils::saveUserFavoritesClick() {
    writeDefault(kUserFavoritesClickDefault, QStringLiteral("1"));
}

bool CommUtils::getUserFavoritesClick() {
    return defaultText(kUserFavoritesClickDefault)
               .compare(QLatin1String("1"), Qt::CaseInsensitive) == 0;
}

void CommUtils::saveDownloadsClick() {
    writeDefault(kDownloadsClickDefault, QStringLiteral("1"));
}

namespace {
// The setter and the reader share this one object through the reference. It is built on first use,
// so a query may be set even during static initialisation. No lock guards it, so set it before
// other threads ask.
std::function<bool()> &playRecordsQuery() {
    static std::function<bool()> query;
    return query;
}

std::function<bool()> &userFavoritesQuery() {
    static std::function<bool()> query;
    return query;
}
} // namespace

bool CommUtils::havePlayRecords() {
    const auto &query = playRecordsQuery();
    return query && query();
}

void CommUtils::setPlayRecordsQuery(std::function<bool()> query) {
    playRecordsQuery() = std::move(query);
}

bool CommUtils::haveUserFavorites() {
    const auto &query = userFavoritesQuery();
    return query && query();
}

void CommUtils::setUserFavoritesQuery(std::function<bool()> query) {
    userFavoritesQuery() = std::move(query);
}

bool CommUtils::isShowUserPoint(bool playRecordsClicked, bool userFavoritesClicked,
                                bool downloadsClicked, bool havePlayRecords,
                                bool haveUserFavorites) {
    if (playRecordsClicked && userFavoritesClicked && downloadsClicked)
        return false;
    // An entry calls for the dot when it is unclicked and has content, and one such entry is
    // enough. With the play history clicked and an unclicked, non-empty favourites list, the first
    // half is true, the second false, and the dot shows.
    return !((playRecordsClicked || !havePlayRecords) &&
             (userFavoritesClicked || !haveUserFavorites));
}

bool CommUtils::isShowUserPoint() {
    // Arguments are evaluated before the call, so both queries run each time, even when the click
    // flags alone settle the answer.
    return isShowUserPoint(getPlayRecordsClick(), getUserFavoritesClick(), getDownloadsClick(),
                           havePlayRecords(), haveUserFavorites());
}

bool CommUtils::getDownloadsClick() {
    return defaultText(kDownloadsClickDefault).compare(QLatin1String("1"), Qt::CaseInsensitive) ==
           0;
}

bool CommUtils::isFirstUpdateAndStart() {
    const QString key = QString::fromLatin1(kFirstUpdateAndStartDefault);
    // True until the number 1 is stored; a missing value or any other number still counts as the
    // first start.
    return !(defaults().objectForKey(key).isValid() && defaults().integerForKey(key) == 1);
}

void CommUtils::saveFirstUpdateAndStartStaus(const QVariant &status) {
    writeDefault(kFirstUpdateAndStartDefault, status);
}

qint64 CommUtils::getDownDefine() {
    const QString key = QString::fromLatin1(kDownDefineDefault);
    // The presence test tells a missing value, which gives 1, from a stored 0, which is returned
    // as it is.
    return defaults().objectForKey(key).isValid() ? defaults().integerForKey(key) : 1;
}

void CommUtils::saveDownDefine(const QVariant &define) {
    writeDefault(kDownDefineDefault, define);
}

void CommUtils::saveReviewStatus(const QVariant &status) {
    writeDefault(kReviewStateDefault, status);
}

QString CommUtils::getReviewStatus() {
    const QVariant v = defaults().objectForKey(QString::fromLatin1(kReviewStateDefault));
    return v.isValid() ? v.toString() : QString("");
}

bool CommUtils::alreadyFirstRewriteReviewUser() {
    return defaults().boolForKey(QString::fromLatin1(kFirstRewriteReviewUserDefault));
}

void CommUtils::setAlreadyFirstRewriteReviewUser() {
    writeDefault(kFirstRewriteReviewUserDefault, 1);
}

CommUtils &CommUtils::singleton() {
    // The language builds this once even when threads race for it, but the instance's fields are
    // plain members without a lock.
    static CommUtils instance;
    return instance;
}

QString CommUtils::returnUploadTime(double secondsSince1970, const QDateTime &now) {
    constexpr double hour = 3600, day = 86400;
    const double d = double(now.toMSecsSinceEpoch()) / 1000.0 - secondsSince1970;
    // Beyond this the moment has no millisecond date and the casts below would overflow.
    constexpr double limit = 1e14;
    // NaN needs the isfinite test, because it compares false with any limit. At the limit, the
    // milliseconds reach 1e17, well within a qint64.
    if (!std::isfinite(d) || std::abs(secondsSince1970) > limit || std::abs(d) > limit)
        return QString("");
    if (d < hour) {
        // Below two minutes the text says 1, which also covers the first minute, where the
        // division would give 0, and moments in the future, where d is negative. From there it
        // rounds down: 125 seconds give 2, and 3599 give 59.
        const long long minutes = d < 120 ? 1 : static_cast<long long>(d) / 60;
        return QString::fromUtf8(kMinutesAgo).arg(minutes);
    }
    if (d > hour && d < day) {
        // Rounds down in the same way: 7199 seconds give 1 hour, 7200 give 2, and 86399 give 23.
        const long long hours = d < 7200 ? 1 : static_cast<long long>(d) / 3600;
        return QString::fromUtf8(kHoursAgo).arg(hours);
    }
    if (d > day) {
        const auto moment = QDateTime::fromMSecsSinceEpoch(qint64(secondsSince1970 * 1000.0));
        return moment.toLocalTime().toString(QString::fromLatin1(kUploadTimeFormat));
    }
    return QString(""); // exactly one hour or one day
}

QString CommUtils::getCDN(const QString &url) {
    if (url.size() < 9)
        return QString("");
    // The first seven characters are dropped without being looked at, so the caller must pass a
    // text with a prefix of that length. The size test above leaves at least two characters here.
    // Without a slash, the whole rest is returned, including any port.
    const QString rest = url.mid(7);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    return slash < 0 ? rest : rest.left(slash);
}

QString CommUtils::getDeviceType() {
    struct utsname name {};
    if (uname(&name) != 0)
        return QString("");
    // The value is the kernel's name for the architecture, such as "x86_64", not a product or
    // model name.
    return QString::fromLocal8Bit(name.machine);
}
