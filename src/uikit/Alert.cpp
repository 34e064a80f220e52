/*
 * Builds the dialog once in the constructor; callers then fill in the texts, icon and buttons
 * before runModal hands the window to the shared ModalRunner. A button's click ends that run with
 * the button's own code, while closing the window ends it through stopModal. Both act only while
 * m_running is set, which runModal does around the run.
 */
#include "uikit/Alert.h"

#include "uikit/ImageRegistry.h"
#include "uikit/ModalRunner.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kIconSize = 64;
constexpr int kTextWidth = 260;
} // namespace

Alert::Alert(QWidget *parent)
    : QWidget(parent, Qt::Dialog), m_icon(new QLabel(this)), m_message(new QLabel(this)),
      m_informative(new QLabel(this)), m_buttonRow(new QHBoxLayout) {
    setObjectName(QStringLiteral("Alert"));
    m_icon->setFixedSize(kIconSize, kIconSize);
    QFont bold = m_message->font();
    bold.setBold(true);
    m_message->setFont(bold);
    for (QLabel *label : {m_message, m_informative}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFixedWidth(kTextWidth);
    }
    auto *texts = new QVBoxLayout;
    texts->addWidget(m_message);
    texts->addWidget(m_informative);
    texts->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(m_icon, 0, Qt::AlignTop);
    top->addLayout(texts);
    m_buttonRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->addLayout(top);
    layout->addLayout(m_buttonRow);
}

void Alert::setMessageText(const QString &text) {
    m_message->setText(text);
}

QString Alert::messageText() const {
    return m_message->text();
}

void Alert::setInformativeText(const QString &text) {
    m_informative->setText(text);
}

QString Alert::informativeText() const {
    return m_informative->text();
}

void Alert::setIconName(const QString &name) {
    m_iconName = name;
    // Fitted into the square with its proportions kept: a 128 x 64 image becomes 64 x 32.
    m_icon->setPixmap(ImageRegistry::shared().imageNamed(name).scaled(
        kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QPushButton *Alert::addButtonWithTitle(const QString &title) {
    auto *button = new QPushButton(title, this);
    // Taken before the append below, so the first button gets 1000 and the second 1001; the lambda
    // holds its own copy.
    const long code = kFirstButtonReturn + m_buttons.size();
    if (m_buttons.isEmpty())
        button->setDefault(true);
    connect(button, &QPushButton::clicked, this, [this, code] {
        if (m_running)
            ModalRunner::shared().stopModalWithCode(code);
    });
    m_buttons.append(button);
    m_buttonRow->addWidget(button);
    return button;
}

long Alert::runModal() {
    m_running = true;
    const long code = ModalRunner::shared().runModalForWindow(this);
    m_running = false;
    // A button's click stops the run without hiding the window, so it is hidden here.
    hide();
    return code;
}

void Alert::closeEvent(QCloseEvent *event) {
    event->accept();
    // If another window is the runner's modal one, closing this alert must not end that window's
    // run.
    if (m_running && ModalRunner::shared().modalWindow() == this)
        ModalRunner::shared().stopModal();
}

void Alert::keyPressEvent(QKeyEvent *event) {
    // Escape would close the dialog without a button; an alert is answered by its buttons.
    if (event->key() == Qt::Key_Escape)
        return;
    QWidget::keyPressEvent(event);
}
