// The process-wide sign-in manager: loads the saved account at start-up, signs in without a
// window when automatic sign-in is on, and keeps the signed-in user, the saved name and password
// (the password only in the secure credential store) and the setting. Main thread only.
#pragma once

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"
#include "uikit/WebCacheImageView.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class MacJsonData;
class MacJsonHttpOperation;
class UserInfoData;

class UserInfoMgr : public QObject, public JsonHttpOperationDelegate {
    Q_OBJECT
public:
    static inline const QString AutoLoginKey = QStringLiteral("MyUserInfoAutoLogin");
    static inline const QString UserNameKey = QStringLiteral("MyUserInfoDataUserName");
    static inline const QString PasswordKey = QStringLiteral("MyUserInfoDataPassword");
    static inline const QString PublicKeyKey = QStringLiteral("publicKey");
    static constexpr qint64 AutoLoginOff = 1;
    static constexpr qint64 AutoLoginOn = 2;
    // Answers are handled this long after they arrive; the avatar gets this long to load.
    static constexpr double kAnswerDelay = 0.8;
    static constexpr double kAvatarDelay = 1.0;

    // The one manager, created on first use (main thread).
    static UserInfoMgr *singleton();

    // Starts reading the saved password from the credential store on its own thread
    // (loadData needs it); any thread, before the manager exists.
    static void prefetchSavedPassword();
    // Start-up: reads the saved settings, asks for the key and, with automatic sign-in
    // on, signs in once the key is there.
    void loadData();
    // Writes the automatic sign-in setting and the user name to the user defaults and the
    // password to the secure credential store.
    void saveData();

    std::shared_ptr<UserInfoData> getUserInfo() const { return m_userInfo; }
    void setUserInfo(const std::shared_ptr<UserInfoData> &userInfo) { m_userInfo = userInfo; }

    // On (2) or off (1); setting it saves at once.
    void setAutoLogin(bool on);
    bool getAutoLogin() const { return m_autoLogin == AutoLoginOn; }
    qint64 autoLogin() const { return m_autoLogin; }

    QString userName() const;
    void setUserName(const QString &userName);
    QString password() const;
    void setPassword(const QString &password);

    // The PEM text of the server's certificate; "" until the key answer arrives.
    QString getRSAKey() const { return m_publicKey; }
    // A sign-in without window is under way; the user button ignores clicks meanwhile.
    bool isRequestAutoLogin() const { return m_requestAutoLogin; }

    void requestPublicKey();
    // Asks for the key again after a sign-in found none it could use; its answer is
    // taken at once, also while the login window runs modally, and never starts a
    // sign-in of its own.
    void refreshPublicKey();
    void requestLogin();
    // Sends the sign-out with the ticket stored now (the caller clears it afterwards).
    void requestLoginOut();

    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override;
    void processPublicKeyOperation(std::shared_ptr<MacJsonData> answer);
    void processLoginOperation(std::shared_ptr<MacJsonData> answer);
    void processLoginOutOperation(std::shared_ptr<MacJsonData> answer);
    // Puts the picture holder's picture on the user button.
    void changeUserCenterIcon();

    // ---- Shared with the user popover ---------------------------------------------------

    // The user button shows `picture` as a circle (its image, alternate and hover image);
    // a null picture leaves the button as it is.
    static void setUserCenterButtonPicture(const QImage &picture);
    // The user button's current picture.
    static QImage userCenterButtonPicture();
    // An avatar address from the service as a URL to load (escapes kept, the rest
    // escaped); an invalid URL for an empty text.
    static QUrl avatarURL(const QString &text);
    // A page of the account web site: its configured base address joined with `page`;
    // an invalid URL when no base address is configured.
    static QUrl accountWebPageURL(const QString &page);

    // The never-shown view the avatar is loaded into before it goes onto the button.
    WebCacheImageView *userCenterBtnImageView() const { return m_userCenterBtnImageView; }

private:
    UserInfoMgr();
    void complete(void (UserInfoMgr::*handler)(std::shared_ptr<MacJsonData>),
                  std::shared_ptr<MacJsonData> answer, double delay);
    // The key answer of the `request`th key request: taken unless the answer of a later
    // request was taken already.
    void processPublicKeyAnswer(std::shared_ptr<MacJsonData> answer, quint64 request);

    std::shared_ptr<UserInfoData> m_userInfo;
    qint64 m_autoLogin = AutoLoginOn;
    std::shared_ptr<MacJsonHttpOperation> m_userLoginOperation;
    std::shared_ptr<MacJsonHttpOperation> m_userLoginOutOperation;
    std::shared_ptr<MacJsonHttpOperation> m_userPublicKeyOperation;
    // Only the key asked for at start-up may start the sign-in without window.
    bool m_publicKeyMayAutoLogin = false;
    // The key operation under way was asked for by refreshPublicKey.
    bool m_publicKeyRefreshing = false;
    // Key requests made so far, and the number of the one whose answer gave the key held.
    quint64 m_publicKeyRequests = 0;
    quint64 m_publicKeyAnswered = 0;
    QString m_publicKey;
    bool m_requestAutoLogin = false;
    QPointer<WebCacheImageView> m_userCenterBtnImageView;
    mutable QMutex m_credentialsMutex;
    QString m_userName;
    QString m_password;
};
