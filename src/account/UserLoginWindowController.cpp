/*
 * Builds the sign-in panel, runs it modally and carries a sign-in from the typed fields to the
 * stored account. A request passes from clickLogin through requestLogin to the operation, whose
 * answer reaches didDownloadedJsonData; that stops the modal run and hands over to processError or
 * processLoginOperation, which either finish with the window or run it modally again.
 * m_userLoginOperation marks the one request whose answer counts, m_keepWhileRequesting keeps the
 * controller alive until that answer is handled, and m_closed stops a closed window from being run
 * again. loadWindow must come before windowDidLoad, which styles and fills the controls it
 * creates.
 */
#include "account/UserLoginWindowController.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/CommUtils.h"
#include "NetworkModel/UserInfoData.h"
#include "account/AccountControls.h"
#include "account/UserInfoMgr.h"
#include "account/UserLoginOperation.h"
#include "account/UserLoginViewController.h"
#include "account/UserLoginWindow.h"
#include "account/UserRegisterOperation.h"
#include "platform/SystemOpener.h"
#include "uikit/BaseButton.h"
#include "uikit/CustomTextFieldFormatter.h"
#include "uikit/DefaultModeScheduler.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/ModalRunner.h"
#include "uikit/ProgressIndicatorViews.h"
#include "uikit/SpinningProgressIndicator.h"
#include "uikit/TextFieldSelection.h"
#include "uikit/VyrotvMacMethod.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
// Positions are fixed pixels in the content view. The field column is centred: 40 on the left plus
// 280 of width leaves 40 on the right of the 360 wide panel, so these values change together.
constexpr QSize kLoginWindowSize(360, 340);
constexpr int kFieldLeft = 40;
constexpr int kFieldWidth = 280;

const QColor kLoginTextColor(51, 51, 51);
const QColor kLoginSecondaryTextColor(153, 153, 153);
const QColor kForgetPasswordColor(187, 187, 187);
const QColor kLoginAccentColor(248, 142, 27);

const char *const kLoginFrameImage = "UserLoginFrame1.png";
const char *const kLoginFrameHoverImage = "UserLoginFrame2.png";
const char *const kHookImage = "UserLoginHook.png";

// Sets two roles because labels draw with WindowText and edit fields with Text. The palette is
// copied first, so the widget's other colours stay as they were.
void setTextColor(QWidget *widget, const QColor &color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    widget->setPalette(p);
}

QLineEdit *makeField(QWidget *parent, const QString &name, const QString &placeholder) {
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setFont(AccountControls::pixelFont(field->font(), 14));
    // The style sheet repeats the colour constants in hex: #333333 is kLoginTextColor, #999999
    // kLoginSecondaryTextColor and #f88e1b kLoginAccentColor (248, 142, 27). A change to one of
    // those has to be made here too. The disabled colour shows while a request runs, when
    // setEnable turns the fields off.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: #333333;"
                                        " border: 1px solid #cccccc; border-radius: 3px;"
                                        " padding: 0 8px; }"
                                        "QLineEdit:focus { border-color: #f88e1b; }"
                                        "QLineEdit:disabled { color: #999999; }"));
    field->setFocusPolicy(Qt::StrongFocus);
    return field;
}

} // namespace

UserLoginWindowController::UserLoginWindowController() = default;

UserLoginWindowController::~UserLoginWindowController() = default;

// The window is asked for before the fields are read, since loadWindow is what creates them. With
// a remembered name already filled in by windowDidLoad, typing starts in the password field.
std::shared_ptr<UserLoginWindowController> UserLoginWindowController::create() {
    auto controller = CocoaBaseWindowController::create<UserLoginWindowController>();
    QWidget *w = controller->window();
    // The field to type into first: the user name unless it is filled in already.
    QLineEdit *first = controller->m_userNameText->text().isEmpty() ? controller->m_userNameText
                                                                    : controller->m_passwordText;
    // Given the focus now, it has it once the window is shown.
    if (w && first)
        first->setFocus(Qt::OtherFocusReason);
    MainWindowAccess::shared()->runModalChildWindow(controller);
    return controller;
}

// The const_cast is there because window() is called from a const method. The result is null when
// there is no window or it is of another type, so callers test it.
UserLoginWindow *UserLoginWindowController::loginWindow() const {
    return qobject_cast<UserLoginWindow *>(const_cast<UserLoginWindowController *>(this)->window());
}

QWidget *UserLoginWindowController::loadWindow() {
    auto *w = new UserLoginWindow;
    w->setWindowTitle(QStringLiteral("登录"));
    // The controls have fixed geometry and no layout, so the window must not change size.
    w->setFixedSize(kLoginWindowSize);
    QWidget *content = w->contentView();
    content->setGeometry(w->rect());

    m_closeBtn = new BaseButton(content);
    m_closeBtn->setObjectName(QStringLiteral("closeBtn"));
    m_closeBtn->setImage(ImageRegistry::shared().imageNamed(QStringLiteral("CloseButtonNor")));
    m_closeBtn->cell()->setHoverImage(
        ImageRegistry::shared().imageNamed(QStringLiteral("CloseButtonHov")));
    // x is 360 - 28 = 332; with a width of 16 that leaves 12 to the right edge, the same as the
    // gap above.
    m_closeBtn->setGeometry(kLoginWindowSize.width() - 28, 12, 16, 16);

    m_titleText = new QLabel(QStringLiteral("账号登录"), content);
    m_titleText->setObjectName(QStringLiteral("titleText"));
    m_titleText->setTextFormat(Qt::PlainText);
    m_titleText->setAlignment(Qt::AlignCenter);
    m_titleText->setGeometry(0, 30, kLoginWindowSize.width(), 26);
    // The title spans the full width, so without this a press on it would not fall through to the
    // background that drags the window.
    m_titleText->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_userNameText =
        makeField(content, QStringLiteral("userNameText"), QStringLiteral("用户名/手机号/邮箱"));
    m_userNameText->setGeometry(kFieldLeft, 78, kFieldWidth, 36);
    m_passwordText = makeField(content, QStringLiteral("passwordText"), QStringLiteral("密码"));
    m_passwordText->setEchoMode(QLineEdit::Password);
    m_passwordText->setGeometry(kFieldLeft, 126, kFieldWidth, 36);

    m_autoLoginLayerView = new QWidget(content);
    m_autoLoginLayerView->setObjectName(QStringLiteral("autoLoginLayerView"));
    m_autoLoginLayerView->setGeometry(kFieldLeft, 180, 14, 14);
    m_autoLoginLayerView->setStyleSheet(
        QStringLiteral("background: white; border: 1px solid #cccccc; border-radius: 2px;"));
    // The tick's visibility is itself the on/off state of the option: windowDidLoad sets it from
    // the stored setting and clickAutoLogin reads it back.
    m_hookImageView = new QLabel(content);
    m_hookImageView->setObjectName(QStringLiteral("hookImageView"));
    m_hookImageView->setPixmap(ImageRegistry::shared().imageNamed(QString::fromLatin1(kHookImage)));
    m_hookImageView->setGeometry(kFieldLeft, 180, 14, 14);
    m_autoLoginText = new QLabel(QStringLiteral("自动登录"), content);
    m_autoLoginText->setObjectName(QStringLiteral("autoLoginText"));
    m_autoLoginText->setTextFormat(Qt::PlainText);
    m_autoLoginText->setGeometry(kFieldLeft + 20, 177, 70, 20);
    // Created after the box, the tick and the label, so it lies on top of them and takes their
    // clicks. It covers x 38 to 130 and y 176 to 198, which encloses all three; moving one of them
    // means moving this as well.
    m_autoLoginBtn = new BaseButton(content);
    m_autoLoginBtn->setObjectName(QStringLiteral("autoLoginBtn"));
    m_autoLoginBtn->setGeometry(kFieldLeft - 2, 176, 92, 22);

    m_forgetPasswordBtn = AccountControls::textButton(content, QStringLiteral("forgetPasswordBtn"),
                                                      QStringLiteral("忘记密码?"),
                                                      kForgetPasswordColor, kLoginAccentColor, 12);
    // 40 + 280 - 70 = 250, so the button's right edge falls at 320, in line with the fields.
    m_forgetPasswordBtn->setGeometry(kFieldLeft + kFieldWidth - 70, 176, 70, 22);

    m_errorText = new QLabel(content);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    // Texts from the service are shown as they are, never as markup.
    m_errorText->setTextFormat(Qt::PlainText);
    // The tip has a row of its own, y 204 to 224, between the options and the login button, so
    // showing or clearing it moves nothing.
    m_errorText->setGeometry(kFieldLeft, 204, kFieldWidth, 20);

    m_loginBtn = new BaseButton(content);
    m_loginBtn->setObjectName(QStringLiteral("loginBtn"));
    m_loginBtn->setGeometry(kFieldLeft, 230, kFieldWidth, 40);
    m_loginBtn->setCursor(Qt::PointingHandCursor);

    m_registerBtn = AccountControls::textButton(content, QStringLiteral("registerBtn"),
                                                QStringLiteral("注册新账号"), kLoginAccentColor,
                                                kLoginTextColor, 16);
    m_registerBtn->setGeometry(kFieldLeft, 282, kFieldWidth, 32);

    connect(m_closeBtn, &BaseButton::clicked, this, &UserLoginWindowController::clickClose);
    connect(m_loginBtn, &BaseButton::clicked, this, &UserLoginWindowController::clickLogin);
    connect(m_registerBtn, &BaseButton::clicked, this, &UserLoginWindowController::clickRegister);
    connect(m_forgetPasswordBtn, &BaseButton::clicked, this,
            &UserLoginWindowController::clickForgetPassword);
    connect(m_autoLoginBtn, &BaseButton::clicked, this, &UserLoginWindowController::clickAutoLogin);
    connect(w, &UserLoginWindow::dragged, this, &UserLoginWindowController::mouseDragged);
    connect(w, &UserLoginWindow::dragEnded, this, &UserLoginWindowController::mouseUp);
    // The close button, Escape and a close asked for by the system all arrive at clickClose, so
    // they share the same clean-up and the same guard against closing twice.
    connect(w, &UserLoginWindow::closeRequested, this, &UserLoginWindowController::clickClose);
    // A filter sees key presses before the field does, which is what lets control take Tab and
    // Enter away from it.
    m_userNameText->installEventFilter(this);
    m_passwordText->installEventFilter(this);
    // Work of the default mode waits while the window is dragged.
    DefaultModeScheduler::setTracksMouse(w, true);
    return w;
}

void UserLoginWindowController::windowDidLoad() {
    CocoaBaseWindowController::windowDidLoad();
    ImageRegistry &images = ImageRegistry::shared();

    m_titleText->setFont(AccountControls::pixelFont(m_titleText->font(), 18));
    setTextColor(m_titleText, kLoginTextColor);

    // The field is the formatter's parent and so frees it; setValidator does not take ownership.
    auto *nameFormatter = new CustomTextFieldFormatter(m_userNameText);
    nameFormatter->setMaximumLength(kUserNameMaxLength);
    m_userNameText->setValidator(nameFormatter);
    auto *passwordFormatter = new CustomTextFieldFormatter(m_passwordText);
    passwordFormatter->setMaximumLength(kPasswordMaxLength);
    m_passwordText->setValidator(passwordFormatter);

    const QFont loginFont = AccountControls::pixelFont(m_loginBtn->font(), 16);
    m_loginBtn->setFont(loginFont);
    m_loginBtn->setImage(images.imageNamed(QString::fromLatin1(kLoginFrameImage)));
    m_loginBtn->cell()->setHoverImage(
        images.imageNamed(QString::fromLatin1(kLoginFrameHoverImage)));
    m_loginBtn->setAttributedTitle(
        VyrotvMacMethod::attributedStringByTitle(QStringLiteral("登录"), Qt::white, loginFont));
    m_errorText->setFont(AccountControls::pixelFont(m_errorText->font(), 12));
    setTextColor(m_errorText, kTipColor);
    m_autoLoginText->setFont(AccountControls::pixelFont(m_autoLoginText->font(), 12));
    setTextColor(m_autoLoginText, kLoginSecondaryTextColor);

    UserInfoMgr *manager = UserInfoMgr::singleton();
    // The name is filled in whenever one is remembered, the password only when automatic sign-in
    // is on as well.
    if (const QString name = manager->userName(); !name.isEmpty())
        m_userNameText->setText(name);
    if (manager->getAutoLogin()) {
        m_hookImageView->show();
        if (const QString saved = manager->password(); !saved.isEmpty())
            m_passwordText->setText(saved);
    } else {
        m_hookImageView->hide();
    }
    // Lets the first answer from the service be handled without delay; didDownloadedJsonData
    // clears it.
    m_isFirstUserLogin = true;
    m_isFirstUserRegister = true;
    m_isFirstError = true;
}

// The comparison with the two fields is what makes the cast to QLineEdit valid, so it has to stay
// ahead of it. A true result from control swallows the key.
bool UserLoginWindowController::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress &&
        (watched == m_userNameText.data() || watched == m_passwordText.data()))
        return control(static_cast<QLineEdit *>(watched), static_cast<QKeyEvent *>(event));
    return CocoaBaseWindowController::eventFilter(watched, event);
}

// Returns true when the key was used up. Tab and Backtab do the same thing, as there are just two
// fields to switch between; from either field they lead to the other and not to the buttons.
bool UserLoginWindowController::control(QLineEdit *control, const QKeyEvent *command) {
    if (!control || !command)
        return false;
    const int key = command->key();
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    QLineEdit *target = nullptr;
    if (control == m_userNameText && tab)
        target = m_passwordText;
    else if (control == m_passwordText && tab)
        target = m_userNameText;
    if (target) {
        // The other field takes the focus with the caret at the end of its text.
        TextFieldSelection::selectTextRange(target, int(target->text().size()), 0);
        return true;
    }
    // Enter signs in from the password field only. In the name field it is passed on to the field
    // itself.
    if (control == m_passwordText && enter) {
        clickLogin();
        return true;
    }
    return false;
}

// The first report after a press sets the anchor and moves nothing; later ones move the window
// relative to it. The window reports the press itself too, so the anchor is the point where the
// button went down.
void UserLoginWindowController::mouseDragged(const QPointF &screenPosition) {
    if (!m_drag.isDragging()) {
        m_drag.begin(window(), screenPosition);
        return;
    }
    m_drag.dragTo(screenPosition);
}

// Without this the next press would count as a further movement of the old drag instead of
// starting a new one.
void UserLoginWindowController::mouseUp() {
    m_drag.end();
}

// The texts are tested as typed, without trimming, so a single space counts as filled in. With an
// empty field only the tip changes: no request starts and the modal run goes on.
void UserLoginWindowController::clickLogin() {
    if (!m_userNameText || !m_passwordText)
        return;
    if (m_userNameText->text().isEmpty() || m_passwordText->text().isEmpty()) {
        showTip(EmptyFieldsTip);
        return;
    }
    showTip(QString());
    requestLogin();
}

void UserLoginWindowController::requestLogin() {
    UserInfoMgr *manager = UserInfoMgr::singleton();
    // A password that cannot be encrypted (no key yet, or one that is not the service's)
    // is never sent; the key is asked for again for the next try.
    const std::optional<QString> encrypted =
        CommUtils::RSAEncrypotoTheData(m_passwordText->text(), manager->getRSAKey());
    // An absent result and an empty one are both failures. This return comes before
    // setEnable(false), so the controls are still usable and the modal run is untouched.
    if (!encrypted || encrypted->isEmpty()) {
        showTip(NetworkErrorTip);
        manager->refreshPublicKey();
        return;
    }
    // Locking the fields keeps their text equal to what is being sent; processLoginOperation reads
    // them again to remember the name and password.
    setEnable(false);
    const QVariantMap params{{QStringLiteral("username"), m_userNameText->text()},
                             {QStringLiteral("password"), *encrypted}};
    // Drops a request still under way, so that at most one answer is ever taken as current.
    cancelLogin();
    m_userLoginOperation = UserLoginOperation::getUserLoginWithDelegate(this, params);
    // The operation gets a plain this as its delegate, and the user may close the window before
    // the answer comes, which takes the controller from its parent. This reference bridges that
    // gap. Both it and m_userLoginOperation are set before the start, so even an answer given
    // during startOperation is recognised.
    m_keepWhileRequesting = sharedRef();
    m_userLoginOperation->startOperation();
}

// The member is emptied before cancel is called, so a cancellation reported at once is no longer
// the current sign-in and is ignored. The local pointer keeps the operation alive through both
// calls. m_keepWhileRequesting is left alone: requestLogin sets it anew and processError releases
// it.
void UserLoginWindowController::cancelLogin() {
    if (!m_userLoginOperation)
        return;
    const std::shared_ptr<MacJsonHttpOperation> operation = std::move(m_userLoginOperation);
    m_userLoginOperation.reset();
    operation->cancel();
    operation->setDelegate(nullptr);
}

bool UserLoginWindowController::isCurrentLogin(const JsonHttpOperation *operation) const {
    return m_userLoginOperation && m_userLoginOperation.get() == operation;
}

void UserLoginWindowController::didDownloadedJsonData(JsonHttpOperation *operation,
                                                      const QVariant &object,
                                                      const HttpError &error) {
    // Only the sign-in under way is answered: a replaced one reports its cancellation
    // later, and that must neither end the run nor show an error.
    if (!isCurrentLogin(operation))
        return;
    // An object of another type gives null here and is treated like a failed transfer. A refusal
    // by the service is still a valid answer and goes on to processLoginOperation with its error
    // code.
    const auto answer = std::dynamic_pointer_cast<MacJsonData>(object.value<ArchivablePtr>());
    if (error || !answer) {
        cancelLogin();
        stopModal();
        m_isFirstError = false;
        complete(&UserLoginWindowController::processError, answer, 0);
        return;
    }
    m_userLoginOperation.reset();
    stopModal();
    // The delay is read before the flag is cleared: the first answer gets 0, each later one
    // kLaterAnswerDelay. Failed transfers return above and leave the flag set, so a network error
    // followed by a wrong password still has that refusal shown without delay.
    const double delay = m_isFirstUserLogin ? 0 : kLaterAnswerDelay;
    m_isFirstUserLogin = false;
    complete(&UserLoginWindowController::processLoginOperation, answer, delay);
}

void UserLoginWindowController::processError(std::shared_ptr<MacJsonData>) {
    // Moved into a local so that the reference is given up on leaving by whichever return. It may
    // be the last one, so the controller can be gone once this method ends.
    const auto keep = std::move(m_keepWhileRequesting);
    // A window the user closed meanwhile stays closed.
    if (m_closed)
        return;
    setEnable(true);
    showTip(NetworkErrorTip);
    runModalAgain();
}

// Closing the window does not call off a sign-in. A success that arrives afterwards is still
// stored and shown in the popover, while a refusal is dropped silently.
void UserLoginWindowController::processLoginOperation(std::shared_ptr<MacJsonData> answer) {
    const auto keep = std::move(m_keepWhileRequesting);
    if (!m_closed)
        setEnable(true);
    if (answer && answer->err_code().integer() == MacJsonData::SuccessCode) {
        const auto record = answer->data().object<UserInfoData>();
        // A success without a user record leaves this string null, and it is then saved as no
        // ticket. An empty string that is not null is passed on as a value.
        const QString ticket = record ? record->ticket() : QString();
        CommUtils::saveUserTicket(ticket.isNull() ? std::nullopt : std::optional<QString>(ticket));
        CommUtils::saveUserData(record);
        UserInfoMgr *manager = UserInfoMgr::singleton();
        manager->setUserInfo(record);
        // Signing in through the window turns automatic sign-in on, whatever the tick
        // showed, and keeps what was typed for it.
        manager->setAutoLogin(true);
        if (m_userNameText && m_passwordText) {
            manager->setUserName(m_userNameText->text());
            manager->setPassword(m_passwordText->text());
        }
        // Comes after the user info, the automatic sign-in setting, the name and the password have
        // been set, so that one save follows them all.
        manager->saveData();
        if (!m_closed)
            closeLoginWindow();
        // Comes last, when the account is stored and the login window is out of the way. Without a
        // root view there is no popover, and the sign-in stands all the same.
        if (UserLoginViewController *popover = UserLoginViewController::create())
            popover->handlerLogin();
        return;
    }
    if (m_closed)
        return;
    // The service's own message is shown when there is an answer. The window then runs again with
    // the typed text still in place for another try.
    showTip(answer ? answer->err_msg() : NetworkErrorTip);
    runModalAgain();
}

void UserLoginWindowController::showTip(const QString &tip) {
    if (m_errorText)
        m_errorText->setText(tip);
}

void UserLoginWindowController::setEnable(bool enable) {
    UserLoginWindow *w = loginWindow();
    if (!w)
        return;
    QWidget *content = w->contentView();
    if (!enable) {
        // Has to be read before the loop below, because disabling the focused field takes the
        // focus away from it.
        m_focusBeforeRequest = w->focusWidget();
        ProgressIndicatorViews::showProgressIndicator(content, SpinningProgressIndicator::Small,
                                                      true);
    } else {
        ProgressIndicatorViews::removeProgressIndicator(content);
    }
    for (QWidget *control : {static_cast<QWidget *>(m_autoLoginBtn.data()),
                             static_cast<QWidget *>(m_userNameText.data()),
                             static_cast<QWidget *>(m_passwordText.data())})
        if (control)
            control->setEnabled(enable);
    // Runs after the loop, as a disabled field cannot take the focus. Clearing the pointer means a
    // later call with nothing remembered leaves the focus where it is.
    if (enable && m_focusBeforeRequest) {
        m_focusBeforeRequest->setFocus(Qt::OtherFocusReason);
        m_focusBeforeRequest.clear();
    }
}

void UserLoginWindowController::clickAutoLogin() {
    if (!m_hookImageView)
        return;
    // isHidden tells whether the tick itself was hidden, whatever the state of its parents. A
    // hidden tick gives true, so it is shown and automatic sign-in goes on; a shown one gives
    // false and both go off.
    const bool shown = m_hookImageView->isHidden();
    m_hookImageView->setVisible(shown);
    UserInfoMgr::singleton()->setAutoLogin(shown);
}

void UserLoginWindowController::clickRegister() {
    SystemOpener::openURL(UserInfoMgr::accountWebPageURL(RegisterPage));
    closeLoginWindow();
}

// Unlike clickRegister, this leaves the login window open, so the user can come back to it with
// the new password.
void UserLoginWindowController::clickForgetPassword() {
    SystemOpener::openURL(UserInfoMgr::accountWebPageURL(ForgetPasswordPage));
}

void UserLoginWindowController::clickClose() {
    closeLoginWindow();
}

void UserLoginWindowController::closeLoginWindow() {
    if (m_closed)
        return;
    // Set before anything else, so a second request to close that arrives during the steps below
    // returns at once.
    m_closed = true;
    showTip(QString());
    stopModal();
    m_drag.end();
    // The modal run is ended before the window is hidden. UserLoginWindow::closeEvent looks at the
    // hidden state after asking for the close, and accepts the event because of this.
    if (QWidget *w = window())
        w->hide();
    // Keeps this controller alive to the end of this call: the parent may hold the last
    // reference.
    const Ptr self = sharedRef();
    removeFromParentWC();
    if (QWidget *mainWindow = MainWindowAccess::shared()->mainWindow())
        mainWindow->activateWindow();
}

// Ends the run only if it belongs to this window, so a modal run of another window is left alone
// and a repeated call does nothing.
void UserLoginWindowController::stopModal() {
    QWidget *w = window();
    if (w && ModalRunner::shared().modalWindow() == w)
        MainWindowAccess::shared()->stopModalWithUserCode();
}

// Resumes the run that didDownloadedJsonData stopped, after a failure has put its tip on the
// panel.
void UserLoginWindowController::runModalAgain() {
    if (m_closed)
        return;
    if (QWidget *w = window())
        MainWindowAccess::shared()->runModalForWindow(w);
}

void UserLoginWindowController::requestRegister() {
    if (!m_userNameText || !m_passwordText)
        return;
    const QVariantMap params{{QStringLiteral("username"), m_userNameText->text()},
                             {QStringLiteral("password"), m_passwordText->text()}};
    m_userRegisterOperation = UserRegisterOperation::getUserRegisterWithDelegate(this, params);
}

// On success it stores the user and the typed name and password, leaving the automatic sign-in
// setting, the window and the modal run as they are.
void UserLoginWindowController::processRegisterOperation(std::shared_ptr<MacJsonData> answer) {
    m_isFirstUserRegister = false;
    setEnable(true);
    if (answer && answer->err_code().integer() == MacJsonData::SuccessCode) {
        UserInfoMgr *manager = UserInfoMgr::singleton();
        manager->setUserInfo(answer->data().object<UserInfoData>());
        if (m_userNameText && m_passwordText) {
            manager->setUserName(m_userNameText->text());
            manager->setPassword(m_passwordText->text());
        }
        manager->saveData();
        return;
    }
    showTip(answer ? answer->err_msg() : NetworkErrorTip);
}
