/*
 * Scripts three account routes on a FakeService and keeps what the sign-in route works with in one
 * State held by shared pointer. A POST to the login path reads the form's fields, decrypts the
 * password with the certificate's private key, records the outcome and then picks one of three
 * answers. The handler runs on the service's thread while a test calls the setters and readers
 * from its own, so both sides lock State's mutex. Settings are looked up at each sign-in, so they
 * may change after install().
 */
#include "FakeSignIn.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

struct FakeSignIn::State {
    mutable QMutex mutex;
    QString password;
    QString avatar;
    int loginDelayMs = 0;
    // One entry per sign-in, appended before the answer is chosen, so rejected attempts are
    // recorded too.
    QList<std::optional<QByteArray>> decrypted;
};

namespace {
// An empty `data` argument becomes a JSON null, so the member is present in failure answers as
// well.
QByteArray envelope(qint64 code, const QString &message, const QJsonValue &data) {
    return QJsonDocument(QJsonObject{{"err_code", code}, {"err_msg", message}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

// The client's form ends its last value with an extra CRLF before the closing
// boundary; the service tolerates it, as the real one does.
QString fieldText(const FakeRequest &request, const QByteArray &name) {
    const FakeMultipartField *field = request.field(name);
    if (!field)
        return {};
    QByteArray value = field->data;
    // Strips one CRLF at most: "ab\r\n\r\n" keeps its first one.
    if (value.endsWith("\r\n"))
        value.chop(2);
    return QString::fromUtf8(value);
}
} // namespace

FakeSignIn::FakeSignIn(const TestCertificate &certificate)
    : m_certificate(certificate), m_state(std::make_shared<State>()) {}

// Hex of the UTF-8 bytes keeps the ticket ASCII for any name: "Bob" gives "TK-426f62".
QString FakeSignIn::ticketFor(const QString &userName) {
    return QStringLiteral("TK-") + QString::fromLatin1(userName.toUtf8().toHex());
}

void FakeSignIn::install(FakeService &service) const {
    service.route("GET", PublicKeyPath,
                  FakeResponse::json(envelope(200, QStringLiteral("正常"),
                                              QJsonObject{{"publicKey", m_certificate.pem}})));
    service.route("GET", LogoutPath, FakeResponse::json(envelope(200, QStringLiteral("正常"), 1)));
    // The handler captures the shared state and a copy of the key path, not `this`, so the route
    // keeps working after this object is gone.
    const std::shared_ptr<State> state = m_state;
    const QString keyPath = m_certificate.keyPath;
    service.route("POST", LoginPath, [state, keyPath](const FakeRequest &request) {
        const QString userName = fieldText(request, "username");
        // Decrypted before the lock is taken, so the RSA work does not hold up a setter on another
        // thread.
        const std::optional<QByteArray> password =
            RsaTestKeys::decrypt(keyPath, fieldText(request, "password"));
        QMutexLocker lock(&state->mutex);
        state->decrypted.append(password);
        FakeResponse response;
        // Must come first: the next branch dereferences `password`. A missing user name field
        // reads as empty and ends here too.
        if (!password || userName.isEmpty()) {
            response =
                FakeResponse::json(envelope(BadParameterCode, QStringLiteral("参数错误"), {}));
        } else if (!state->password.isEmpty() && QString::fromUtf8(*password) != state->password) {
            response = FakeResponse::json(envelope(WrongPasswordCode, WrongPasswordMessage, {}));
        } else {
            QString avatar = state->avatar;
            avatar.replace(QStringLiteral("${SERVICE}"),
                           QStringLiteral("http://") + QString::fromLatin1(request.header("Host")));
            QJsonObject user{{"uid", 10001},
                             {"nickname", userName},
                             {"ticket", ticketFor(userName)},
                             {"gender", 1},
                             {"vipInfo", QJsonObject{{"isVip", 0}}}};
            if (!avatar.isEmpty())
                user.insert("avatar", avatar);
            response = FakeResponse::json(envelope(200, QStringLiteral("正常"), user));
        }
        // The delay applies to rejected sign-ins as well as accepted ones.
        return response.delayed(state->loginDelayMs);
    });
}

void FakeSignIn::setPassword(const QString &password) {
    QMutexLocker lock(&m_state->mutex);
    m_state->password = password;
}

void FakeSignIn::setAvatar(const QString &avatar) {
    QMutexLocker lock(&m_state->mutex);
    m_state->avatar = avatar;
}

void FakeSignIn::setLoginDelay(int ms) {
    QMutexLocker lock(&m_state->mutex);
    m_state->loginDelayMs = ms;
}

QList<std::optional<QByteArray>> FakeSignIn::decryptedPasswords() const {
    QMutexLocker lock(&m_state->mutex);
    return m_state->decrypted;
}

bool FakeSignIn::writeServiceConfig(const QString &bundleFolder,
                                    const QString &accountWebBaseUrl) const {
    QSaveFile plist(QDir(bundleFolder).filePath(QStringLiteral("ServiceConfig.plist")));
    if (!plist.open(QIODevice::WriteOnly))
        return false;
    // Escaping keeps the XML well formed when the address holds an "&". Write errors need no check
    // here, since commit() then returns false and leaves any earlier file in place.
    plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                "<key>rsaCertificateSha256</key><string>" +
                m_certificate.sha256.toLatin1() + "</string><key>accountWebBaseUrl</key><string>" +
                accountWebBaseUrl.toHtmlEscaped().toUtf8() + "</string></dict></plist>\n");
    return plist.commit();
}

void FakeSignIn::clearDecryptedPasswords() {
    QMutexLocker lock(&m_state->mutex);
    m_state->decrypted.clear();
}
