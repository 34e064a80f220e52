/*
 * Builds a small dialog from a label and a button; the button and the window's own close control
 * both end in closeEvent(), which also ends the modal run.
 */
#include "uikit/NoticeWindow.h"

#include "uikit/MainWindowAccess.h"
#include "uikit/ModalRunner.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NoticeWindow::NoticeWindow(const QString &title, const QString &message)
    : QWidget(nullptr, Qt::Dialog), m_message(new QLabel(message, this)),
      m_closeButton(new QPushButton(QStringLiteral("确定"), this)) {
    setWindowTitle(title);
    // Markup characters in a message, such as "<b>", are shown as typed instead of being detected
    // and rendered as rich text.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setMinimumWidth(260);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->addWidget(m_message);
    layout->addWidget(m_closeButton, 0, Qt::AlignHCenter);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
}

void NoticeWindow::setMessage(const QString &message) {
    m_message->setText(message);
}

QString NoticeWindow::message() const {
    return m_message->text();
}

void NoticeWindow::closeEvent(QCloseEvent *event) {
    event->accept();
    // Closing this window while another one is running modally must leave that other run going.
    if (ModalRunner::shared().modalWindow() == this)
        MainWindowAccess::shared()->stopModalWithUserCode();
}
