#include "account/UserLoginWindow.h"

#include "uikit/RoundedWindowMask.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

UserLoginWindow::UserLoginWindow(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint), m_contentView(new QWidget(this)) {
    setObjectName(QStringLiteral("UserLoginWindow"));
    m_contentView->setObjectName(QStringLiteral("UserLoginWindowContentView"));
    // Presses on the content's background are not taken by it, so they reach the
    // window, which drags itself.
}

void UserLoginWindow::mousePressEvent(QMouseEvent *event) {
    // The drag starts where the button went down, so the window keeps its place under
    // the pointer from the first movement on.
    if (event->button() == Qt::LeftButton)
        emit dragged(event->globalPosition());
    event->accept();
}

void UserLoginWindow::mouseMoveEvent(QMouseEvent *event) {
    if (event->buttons() & Qt::LeftButton)
        emit dragged(event->globalPosition());
    event->accept();
}

void UserLoginWindow::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        emit dragEnded();
    event->accept();
}

void UserLoginWindow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit closeRequested();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UserLoginWindow::closeEvent(QCloseEvent *event) {
    // The controller closes the window its own way (ending the modal run first). Once it
    // has, the close counts as done: an application quit, which closes every window and
    // stops at one that refuses, goes on past this one.
    const QPointer<UserLoginWindow> self(this);
    emit closeRequested();
    event->setAccepted(!self || self->isHidden());
}

void UserLoginWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_contentView->setGeometry(rect());
    RoundedWindowMask::apply(this, kCornerRadius);
}

void UserLoginWindow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackgroundColor);
}
