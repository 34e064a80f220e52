#include "app/MainWindow.h"

#include "app/MainWindowController.h"
#include "platform/NotificationBus.h"
#include "uikit/RoundedWindowMask.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

MainWindow::MainWindow(MainWindowController *controller)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_controller(controller),
      m_contentView(new QWidget(this)) {
    setObjectName(QStringLiteral("MainWindow"));
    m_contentView->setObjectName(QStringLiteral("MainWindowContentView"));
    // A click on a part of the window that takes no focus leaves the focus where it is:
    // the window takes it only when nothing else holds it.
    setFocusPolicy(Qt::NoFocus);
    makeFirstResponder(nullptr);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // A view of this active window dropped the focus: it goes back to the window.
        if (!now && isActiveWindow() && !focusWidget())
            makeFirstResponder(nullptr);
    });
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(245, 245, 245));
    setPalette(p);
    setAutoFillBackground(true);
}

void MainWindow::toggleFullScreen() {
    NotificationBus &bus = NotificationBus::shared();
    const QVariant self = QVariant::fromValue<QObject *>(this);
    if (!m_fullScreen) {
        bus.post(QString::fromLatin1(kWillEnterFullScreen), self);
        m_fullScreen = true;
        setWindowState(windowState() | Qt::WindowFullScreen);
        updateMask();
        bus.post(QString::fromLatin1(kDidEnterFullScreen), self);
    } else {
        bus.post(QString::fromLatin1(kWillExitFullScreen), self);
        m_fullScreen = false;
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        updateMask();
        bus.post(QString::fromLatin1(kDidExitFullScreen), self);
    }
}

void MainWindow::miniaturize() {
    setWindowState(windowState() | Qt::WindowMinimized);
}

bool MainWindow::isMiniaturized() const {
    return windowState() & Qt::WindowMinimized;
}

void MainWindow::makeKeyAndOrderFront() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::makeFirstResponder(QWidget *responder, Qt::FocusReason reason) {
    if (responder && responder != this && isAncestorOf(responder))
        responder->setFocus(reason);
    else
        setFocus(reason);
}

bool MainWindow::event(QEvent *event) {
    // Qt would hand a window without a visible focused view to its first focusable view.
    if (event->type() == QEvent::WindowActivate) {
        const QWidget *focus = focusWidget();
        if (!focus || !focus->isVisible() || !focus->isEnabled())
            makeFirstResponder(nullptr, Qt::ActiveWindowFocusReason);
    }
    return QWidget::event(event);
}

bool MainWindow::focusNextPrevChild(bool next) {
    // Tab moves between the views that take the focus; a focused view that is being
    // hidden or disabled gives the focus back to the window instead.
    const QWidget *focus = focusWidget();
    if (focus && focus != this && focus->isVisible() && focus->isEnabled())
        return QWidget::focusNextPrevChild(next);
    makeFirstResponder(nullptr);
    return true;
}

void MainWindow::keyPressEvent(QKeyEvent *event) {
    if (m_controller)
        m_controller->keyDown(event);
    event->accept();
}

void MainWindow::keyReleaseEvent(QKeyEvent *event) {
    // X11 sends a release before every auto-repeated press: only the real release counts.
    if (m_controller && !event->isAutoRepeat())
        m_controller->keyUp(event);
    event->accept();
}

void MainWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_contentView->setGeometry(rect());
    updateMask();
}

void MainWindow::closeEvent(QCloseEvent *event) {
    // Closing hides the window; the application keeps running until it is quit.
    event->accept();
}

void MainWindow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

void MainWindow::updateMask() {
    if (m_fullScreen || isMaximized())
        RoundedWindowMask::clear(this);
    else
        RoundedWindowMask::apply(this, kCornerRadius);
}
