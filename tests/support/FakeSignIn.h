// The service's account endpoints on a FakeService, answering the way the real service
// does: the RSA key answer carries a certificate, a sign-in decrypts its password with
// the certificate's private key and succeeds only with the expected password (any
// password when none is set), and sign-out answers OK. The demo service uses it too.
#pragma once

#include "FakeService.h"
#include "RsaTestKeys.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <memory>

class FakeSignIn {
public:
    static inline const QString PublicKeyPath = QStringLiteral("/v1/user/getRSAPublicKey");
    static inline const QString LoginPath = QStringLiteral("/v1/user/login");
    static inline const QString LogoutPath = QStringLiteral("/v1/user/logout");
    static constexpr qint64 WrongPasswordCode = 10005;
    static inline const QString WrongPasswordMessage = QStringLiteral("用户名或密码错误");
    static constexpr qint64 BadParameterCode = 10004;

    explicit FakeSignIn(const TestCertificate &certificate);

    // Routes the three endpoints (replacing routes of the same paths).
    void install(FakeService &service) const;
    // Writes the bundle's "ServiceConfig.plist" into `bundleFolder`, pinning this
    // certificate, with the account web site's address.
    bool writeServiceConfig(const QString &bundleFolder, const QString &accountWebBaseUrl) const;

    // The password that signs in; empty: every password that decrypts does.
    void setPassword(const QString &password);
    // The picture address a successful sign-in gives ("${SERVICE}" is the service's own
    // address); empty: no avatar.
    void setAvatar(const QString &avatar);
    // Milliseconds every sign-in answer waits before it is sent.
    void setLoginDelay(int ms);
    // The ticket a successful sign-in of `userName` gives.
    static QString ticketFor(const QString &userName);

    // Every sign-in's password as it decrypted (nothing for one that did not), in order.
    QList<std::optional<QByteArray>> decryptedPasswords() const;
    void clearDecryptedPasswords();
    const TestCertificate &certificate() const { return m_certificate; }

private:
    struct State;
    TestCertificate m_certificate;
    std::shared_ptr<State> m_state;
};
