#include "account/UserInfoMgr.h"

#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/CommUtils.h"
#include "NetworkModel/ServiceConfig.h"
#include "NetworkModel/UserInfoData.h"
#include "account/UserLoginOperation.h"
#include "account/UserLoginOutOperation.h"
#include "account/UserPublicKeyOperation.h"
#include "platform/CredentialStore.h"
#include "uikit/BaseButton.h"
#include "uikit/DefaultModeScheduler.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/WebCacheImageView.h"

#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <utility>

namespace {
void cancel(std::shared_ptr<MacJsonHttpOperation> &slot) {
    if (!slot)
        return;
    const std::shared_ptr<MacJsonHttpOperation> operation = std::move(slot);
    slot.reset();
    operation->cancel();
    operation->setDelegate(nullptr);
}

BaseButton *userCenterButton() {
    return qobject_cast<BaseButton *>(MainWindowAccess::shared()->userCenterBtn());
}

// The picture cut to a circle the size of the button, as the button shows a user.
QPixmap circlePicture(const QImage &picture, const QSize &side, qreal devicePixelRatio) {
    QPixmap circle(side * devicePixelRatio);
    circle.setDevicePixelRatio(devicePixelRatio);
    circle.fill(Qt::transparent);
    QPainter painter(&circle);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath path;
    path.addEllipse(QRectF(QPointF(0, 0), QSizeF(side)));
    painter.setClipPath(path);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(side)), picture);
    return circle;
}
} // namespace

UserInfoMgr *UserInfoMgr::singleton() {
    // Lives until the process ends: screens may ask it until the very end.
    static UserInfoMgr *manager = new UserInfoMgr;
    return manager;
}

UserInfoMgr::UserInfoMgr() = default;

void UserInfoMgr::prefetchSavedPassword() {
    CredentialStore::shared().prefetch({PasswordKey});
}

void UserInfoMgr::loadData() {
    m_requestAutoLogin = false;
    m_publicKey = QString();
    m_autoLogin = AutoLoginOn;
    delete m_userCenterBtnImageView;
    m_userCenterBtnImageView = new WebCacheImageView;

    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    if (const qint64 stored = defaults.integerForKey(AutoLoginKey); stored > 0)
        m_autoLogin = stored;

    QString userName;
    QString password;
    if (const QString saved = defaults.stringForKey(UserNameKey); !saved.isEmpty())
        userName = saved;
    if (const auto saved = CredentialStore::shared().value(PasswordKey); saved && !saved->isEmpty())
        password = *saved;
    setUserName(userName);
    setPassword(password);

    m_publicKeyMayAutoLogin = true;
    requestPublicKey();
}

void UserInfoMgr::saveData() {
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    defaults.setInteger(m_autoLogin, AutoLoginKey);
    defaults.setObject(userName(), UserNameKey);
    defaults.synchronize();
    const QString saved = password();
    if (saved.isEmpty())
        CredentialStore::shared().remove(PasswordKey);
    else
        CredentialStore::shared().setValue(PasswordKey, saved);
}

void UserInfoMgr::setAutoLogin(bool on) {
    m_autoLogin = on ? AutoLoginOn : AutoLoginOff;
    saveData();
}

QString UserInfoMgr::userName() const {
    QMutexLocker lock(&m_credentialsMutex);
    return m_userName;
}

void UserInfoMgr::setUserName(const QString &userName) {
    QMutexLocker lock(&m_credentialsMutex);
    m_userName = userName.isNull() ? QStringLiteral("") : userName;
}

QString UserInfoMgr::password() const {
    QMutexLocker lock(&m_credentialsMutex);
    return m_password;
}

void UserInfoMgr::setPassword(const QString &password) {
    QMutexLocker lock(&m_credentialsMutex);
    m_password = password.isNull() ? QStringLiteral("") : password;
}

void UserInfoMgr::requestPublicKey() {
    cancel(m_userPublicKeyOperation);
    ++m_publicKeyRequests;
    m_publicKeyRefreshing = false;
    m_userPublicKeyOperation = UserPublicKeyOperation::getUserPublicKeyWithDelegate(this);
    m_userPublicKeyOperation->startOperation();
}

void UserInfoMgr::refreshPublicKey() {
    m_publicKeyMayAutoLogin = false;
    requestPublicKey();
    m_publicKeyRefreshing = true;
}

void UserInfoMgr::requestLogin() {
    const QString name = userName();
    const QString saved = password();
    if (m_publicKey.isEmpty() || name.isEmpty() || saved.isEmpty())
        return;
    // A key that yields no encryption (not a certificate, or not the pinned one) sends
    // nothing rather than a request without a password.
    const std::optional<QString> encrypted = CommUtils::RSAEncrypotoTheData(saved, m_publicKey);
    if (!encrypted || encrypted->isEmpty())
        return;
    m_requestAutoLogin = true;
    const QVariantMap params{{QStringLiteral("username"), name},
                             {QStringLiteral("password"), *encrypted}};
    cancel(m_userLoginOperation);
    m_userLoginOperation = UserLoginOperation::getUserLoginWithDelegate(this, params);
    m_userLoginOperation->startOperation();
}

void UserInfoMgr::requestLoginOut() {
    saveData();
    cancel(m_userLoginOutOperation);
    const QVariantMap params{{QStringLiteral("ticket"), CommUtils::getUserTicket()}};
    m_userLoginOutOperation = UserLoginOutOperation::getUserLoginOutWithDelegate(this, params);
    m_userLoginOutOperation->startOperation();
}

void UserInfoMgr::didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                                        const HttpError &error) {
    const auto answer = std::dynamic_pointer_cast<MacJsonData>(object.value<ArchivablePtr>());
    const bool delivered = !error && answer;
    // An answer ends its operation; a replaced (cancelled) operation is no longer kept
    // and its late report matches nothing.
    const auto ends = [operation](std::shared_ptr<MacJsonHttpOperation> &slot) {
        if (!slot || slot.get() != operation)
            return false;
        slot.reset();
        return true;
    };
    if (ends(m_userPublicKeyOperation)) {
        const bool refreshed = std::exchange(m_publicKeyRefreshing, false);
        if (!delivered)
            return;
        const quint64 request = m_publicKeyRequests;
        const auto take = [this, answer, request] { processPublicKeyAnswer(answer, request); };
        // The login window that asked again runs modally, which holds default-mode work
        // until it closes: its next try needs the key now.
        if (refreshed)
            QTimer::singleShot(0, this, take);
        else
            DefaultModeScheduler::shared().perform(this, kAnswerDelay, take);
    } else if (ends(m_userLoginOperation)) {
        if (delivered)
            complete(&UserInfoMgr::processLoginOperation, answer, kAnswerDelay);
        else
            m_requestAutoLogin = false; // nothing shown; the user button works again
    } else if (ends(m_userLoginOutOperation)) {
        if (delivered)
            complete(&UserInfoMgr::processLoginOutOperation, answer, kAnswerDelay);
    }
}

void UserInfoMgr::complete(void (UserInfoMgr::*handler)(std::shared_ptr<MacJsonData>),
                           std::shared_ptr<MacJsonData> answer, double delay) {
    DefaultModeScheduler::shared().perform(
        this, delay, [this, handler, answer = std::move(answer)] { (this->*handler)(answer); });
}

void UserInfoMgr::processPublicKeyOperation(std::shared_ptr<MacJsonData> answer) {
    processPublicKeyAnswer(std::move(answer), m_publicKeyRequests);
}

void UserInfoMgr::processPublicKeyAnswer(std::shared_ptr<MacJsonData> answer, quint64 request) {
    const bool mayAutoLogin = m_publicKeyMayAutoLogin;
    m_publicKeyMayAutoLogin = false;
    if (!answer || answer->err_code().integer() != MacJsonData::SuccessCode)
        return;
    // The start-up answer waits while the login window runs modally; the window may have
    // asked again meanwhile and taken a newer key, which a late answer must not replace.
    if (request < m_publicKeyAnswered)
        return;
    m_publicKeyAnswered = request;
    m_publicKey = answer->data().variant().toJsonObject().value(PublicKeyKey).toString();
    if (mayAutoLogin && getAutoLogin())
        requestLogin();
}

void UserInfoMgr::processLoginOperation(std::shared_ptr<MacJsonData> answer) {
    m_requestAutoLogin = false;
    if (!answer || answer->err_code().integer() != MacJsonData::SuccessCode)
        return;
    const auto record = answer->data().object<UserInfoData>();
    m_userInfo = record;
    CommUtils::saveUserData(record);
    const QString ticket = record ? record->ticket() : QString();
    CommUtils::saveUserTicket(ticket.isNull() ? std::nullopt : std::optional<QString>(ticket));

    const QUrl avatar = avatarURL(record ? record->avatar() : QString());
    if (!avatar.isValid() || !m_userCenterBtnImageView)
        return;
    // The holder starts from the button's picture: an avatar that is not there in time
    // leaves the button as it was.
    m_userCenterBtnImageView->setImage(userCenterButtonPicture());
    m_userCenterBtnImageView->setImageURL(avatar);
    DefaultModeScheduler::shared().perform(this, kAvatarDelay, [this] { changeUserCenterIcon(); });
}

void UserInfoMgr::processLoginOutOperation(std::shared_ptr<MacJsonData>) {
    // Read and ignored: the ticket was cleared when the user signed out.
}

void UserInfoMgr::changeUserCenterIcon() {
    if (m_userCenterBtnImageView)
        setUserCenterButtonPicture(m_userCenterBtnImageView->image());
}

void UserInfoMgr::setUserCenterButtonPicture(const QImage &picture) {
    BaseButton *button = userCenterButton();
    if (!button || picture.isNull())
        return;
    const QPixmap circle = circlePicture(picture, button->size(), button->devicePixelRatioF());
    button->setImage(circle);
    button->setAlternateImage(circle);
    // The user's picture stays while the pointer is over the button.
    button->cell()->setHoverImage(circle);
    button->update();
}

QImage UserInfoMgr::userCenterButtonPicture() {
    BaseButton *button = userCenterButton();
    return button ? button->cell()->image.toImage() : QImage();
}

QUrl UserInfoMgr::avatarURL(const QString &text) {
    if (text.trimmed().isEmpty())
        return {};
    // Tolerant parsing escapes spaces, non-ASCII text and stray "%" but keeps escapes the
    // service already made, so the address is escaped once.
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    return url.isValid() ? url : QUrl();
}

QUrl UserInfoMgr::accountWebPageURL(const QString &page) {
    QString base = ServiceConfig::sharedConfig().accountWebBaseUrl().trimmed();
    if (base.isEmpty())
        return {};
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + page);
}
