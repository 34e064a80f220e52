// Class operations shared by the network model: the sign-in state (ticket and user
// record in the secure credential store), the RSA encryption of the sign-in password
// with the server's certificate, and a few small flags and helpers.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <openssl/types.h>

#include <functional>
#include <memory>
#include <optional>

class UserInfoData;

class CommUtils {
public:
    using PublicKey = std::shared_ptr<EVP_PKEY>;

    static inline const QString UserTicketKey = QStringLiteral("vyrotv.iphone.userticket");
    static inline const QString UserInfoKey = QStringLiteral("vyrotv.iphone.userinfo");
    static inline const QString ReviewTicketKey = QStringLiteral("vyrotv.iphone.reviewticket");
    static inline const QString ReviewUserInfoKey = QStringLiteral("vyrotv.iphone.reviewuserinfo");

    // ---- Sign-in state (any thread) --------------------------------------------------

    // Stores the record's archive (as Base64 text); null deletes the stored record. A
    // record that cannot be archived is not stored.
    static void saveUserData(const std::shared_ptr<UserInfoData> &user);
    // The stored record, or a new empty one when none is stored or it cannot be read.
    static std::shared_ptr<UserInfoData> getUserInfo();
    // Stores the ticket; nothing (std::nullopt) deletes it.
    static void saveUserTicket(const std::optional<QString> &ticket);
    // The stored ticket, "" when there is none.
    static QString getUserTicket();
    // A non-empty ticket is stored.
    static bool isLogin();
    // Starts reading the sign-in record and ticket from the credential store on its own
    // thread: every launch needs them (the statistics events and the first API request).
    static void prefetchSignInState();
    // Makes every log line of the process lose the stored ticket (LogRedaction), as far as
    // this process has it in memory: a log line never waits for the keyring. The modules
    // call it before they attach their loggers.
    static void redactTicketInLogs();

    // The review account: its record and ticket beside the user's own. A record without
    // a ticket stores the configured stand-in text (see reviewStandInTicket).
    static void saveReviewTicket(const std::shared_ptr<UserInfoData> &user);
    static QString getReviewTicket();
    // Makes the stored review account the signed-in one.
    static void reWriteReviewTicket();
    // The ticket text stored for a review record without one: ServiceConfig's
    // "reviewTicket" ("ticket" when absent) unless overridden (nothing: back to it).
    static QString reviewStandInTicket();
    static void setReviewStandInTicket(const std::optional<QString> &text);

    // The public key of the first X.509 certificate in `pemText`, or null. When a
    // certificate pin is configured, only a certificate with that SHA-256 fingerprint
    // yields a key.
    static PublicKey getPublicKey(const QString &pemText);
    // The same with an explicit pin (hex SHA-256 of the DER certificate, colons and
    // letter case ignored); an empty pin accepts any certificate, a malformed one none.
    static PublicKey getPublicKey(const QString &pemText, const QString &pinnedSha256);

    // RSAES-PKCS1-v1_5 over the UTF-8 bytes in blocks of (key size - 12) bytes, the
    // cipher blocks joined and Base64-encoded without line breaks; nothing on failure.
    static std::optional<QString> RSAEncrypotoTheData(const QString &plainText,
                                                      const QString &publicKeyText);
    static std::optional<QString> RSAEncrypotoTheData(const QString &plainText,
                                                      const QString &publicKeyText,
                                                      const QString &pinnedSha256);

    // The certificate pin in force (empty: none): ServiceConfig's "rsaCertificateSha256"
    // unless overridden (nothing: back to it).
    static QString rsaCertificatePin();
    static void setRsaCertificatePin(const std::optional<QString> &pinnedSha256);

    // ---- User-defaults flags ----------------------------------------------------------

    static void saveRsaKey(const QString &key);
    static QString loadRsaKey();
    static void saveNonWifiAlter(bool alert);
    static bool getNonWifiAlter();
    static void saveNonWifiDownload(bool allowed);
    static bool getNonWifiDownload();
    static void savePlayRecordsClick();
    static bool getPlayRecordsClick();
    static void saveUserFavoritesClick();
    static bool getUserFavoritesClick();
    static void saveDownloadsClick();
    static bool getDownloadsClick();
    // Whether the local play history holds a record. The history lives above this library;
    // it hands in the question when it is linked (none: NO).
    static bool havePlayRecords();
    static void setPlayRecordsQuery(std::function<bool()> query);
    // Whether the local favourites hold an entry; asked of the store the same way.
    static bool haveUserFavorites();
    static void setUserFavoritesQuery(std::function<bool()> query);
    // Whether the user button wants a dot: something new behind an entry not yet clicked.
    // NO when all three entries were clicked, or when neither the play history nor the
    // favourites are both unclicked and non-empty.
    static bool isShowUserPoint();
    static bool isShowUserPoint(bool playRecordsClicked, bool userFavoritesClicked,
                                bool downloadsClicked, bool havePlayRecords,
                                bool haveUserFavorites);
    static bool isFirstUpdateAndStart();
    static void saveFirstUpdateAndStartStaus(const QVariant &status);
    static qint64 getDownDefine();
    static void saveDownDefine(const QVariant &define);
    static void saveReviewStatus(const QVariant &status);
    static QString getReviewStatus();
    static bool alreadyFirstRewriteReviewUser();
    static void setAlreadyFirstRewriteReviewUser();

    // ---- Helpers -----------------------------------------------------------------------

    // "N分钟前" / "N小时前" for a moment less than a day before `now`, else the moment
    // as "yyyy-MM-dd HH:mm" in local time; exactly one hour or one day gives "".
    static QString returnUploadTime(double secondsSince1970,
                                    const QDateTime &now = QDateTime::currentDateTime());
    // The host part behind a seven-character scheme prefix ("http://"), up to the first
    // "/"; "" for a text shorter than 9 characters.
    static QString getCDN(const QString &url);
    // The machine's hardware name (the machine field of uname).
    static QString getDeviceType();

    // A shared instance with four properties kept for callers that want them.
    static CommUtils &singleton();
    qint32 playStatus = 0;
    bool isEnterGround = false;
    bool isLock = false;
    bool isNonWifiDownload = false;

private:
    CommUtils() = default;
};
