// The login window: a modal child window of the main window in which the user signs in with
// user name and password.
#pragma once

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"
#include "uikit/BaseButton.h"
#include "uikit/CocoaBaseWindowController.h"
#include "uikit/WindowDragTracker.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <memory>

class MacJsonData;
class MacJsonHttpOperation;
class QKeyEvent;
class UserLoginWindow;

class UserLoginWindowController : public CocoaBaseWindowController,
                                  public JsonHttpOperationDelegate {
    Q_OBJECT
public:
    static inline const QString EmptyFieldsTip = QStringLiteral("用户名或密码不能为空");
    static inline const QString NetworkErrorTip = QStringLiteral("网络请求错误");
    static inline const QString RegisterPage = QStringLiteral("/account/login");
    static inline const QString ForgetPasswordPage = QStringLiteral("/account/findPwd");
    static constexpr int kUserNameMaxLength = 50;
    static constexpr int kPasswordMaxLength = 36;
    // Sign-in answers after the window's first are handled this long after they arrive.
    static constexpr double kLaterAnswerDelay = 0.8;
    static inline const QColor kTipColor{255, 128, 0};

    UserLoginWindowController();
    ~UserLoginWindowController() override;

    // Builds the window, centres it over the main window, registers it as the main
    // window controller's child and runs it modally; returns when that run ends.
    static std::shared_ptr<UserLoginWindowController> create();

    // Actions.
    void clickLogin();
    void clickAutoLogin();
    void clickRegister();
    void clickForgetPassword();
    // Closing does not cancel a sign-in in flight: a success that arrives after the window
    // closed still signs the user in.
    void clickClose();
    // A key command in one of the two fields: Tab moves between them, Enter in the
    // password field signs in. True when the command was handled here.
    bool control(QLineEdit *control, const QKeyEvent *command);
    // The left button moved over the window's background (screen coordinates); the
    // window follows in steps of at least one point until the button is released.
    void mouseDragged(const QPointF &screenPosition);
    void mouseUp();

    // Every answer first ends the window's modal run, since answers are handled in the main
    // loop's default mode; a window that stays open (a refusal, a failure) runs modally again.
    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override;

    void requestLogin();
    void processLoginOperation(std::shared_ptr<MacJsonData> answer);
    void processError(std::shared_ptr<MacJsonData> answer);
    void showTip(const QString &tip);
    void setEnable(bool enable);
    void closeLoginWindow();
    // Registration, which no control starts: the operation is built and kept unstarted.
    void requestRegister();
    void processRegisterOperation(std::shared_ptr<MacJsonData> answer);

    bool isClosed() const { return m_closed; }
    bool isFirstUserLogin() const { return m_isFirstUserLogin; }

    // Outlets.
    UserLoginWindow *loginWindow() const;
    BaseButton *closeBtn() const { return m_closeBtn; }
    BaseButton *loginBtn() const { return m_loginBtn; }
    BaseButton *registerBtn() const { return m_registerBtn; }
    BaseButton *forgetPasswordBtn() const { return m_forgetPasswordBtn; }
    QLineEdit *userNameText() const { return m_userNameText; }
    QLineEdit *passwordText() const { return m_passwordText; }
    QLabel *autoLoginText() const { return m_autoLoginText; }
    QLabel *errorText() const { return m_errorText; }
    QWidget *autoLoginLayerView() const { return m_autoLoginLayerView; }
    QLabel *hookImageView() const { return m_hookImageView; }
    BaseButton *autoLoginBtn() const { return m_autoLoginBtn; }

protected:
    QWidget *loadWindow() override;
    void windowDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Ends the window's own modal run, when one is under way.
    void stopModal();
    // Runs the window modally again when it stays open.
    void runModalAgain();
    bool isCurrentLogin(const JsonHttpOperation *operation) const;
    void cancelLogin();

    std::shared_ptr<MacJsonHttpOperation> m_userLoginOperation;
    std::shared_ptr<MacJsonHttpOperation> m_userRegisterOperation;
    bool m_isFirstUserLogin = true;
    bool m_isFirstUserRegister = true;
    bool m_isFirstError = true;
    bool m_closed = false;
    // Keeps the controller while its sign-in is in flight, also after the window closed.
    std::shared_ptr<CocoaBaseWindowController> m_keepWhileRequesting;
    QPointer<QWidget> m_focusBeforeRequest;
    WindowDragTracker m_drag;

    QPointer<BaseButton> m_closeBtn;
    QPointer<BaseButton> m_loginBtn;
    QPointer<BaseButton> m_registerBtn;
    QPointer<BaseButton> m_forgetPasswordBtn;
    QPointer<QLineEdit> m_userNameText;
    QPointer<QLineEdit> m_passwordText;
    QPointer<QLabel> m_autoLoginText;
    QPointer<QLabel> m_errorText;
    QPointer<QWidget> m_autoLoginLayerView;
    QPointer<QLabel> m_hookImageView;
    QPointer<BaseButton> m_autoLoginBtn;
    QPointer<QLabel> m_titleText;
};
