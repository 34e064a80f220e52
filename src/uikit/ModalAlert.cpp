/*
 * Lays out the alert once in the constructor, then gives each added button a return code. runModal
 * blocks in ModalRunner until a button click or a window close stops the run with such a code,
 * which it returns. m_running ties those handlers to this alert's own run.
 */
#include "uikit/ModalAlert.h"

#include "uikit/ImageRegistry.h"
#include "uikit/ModalRunner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

ModalAlert::ModalAlert(QWidget *parent)
    : QWidget(parent, Qt::Dialog), m_icon(new QLabel(this)), m_message(new QLabel(this)),
      m_informative(new QLabel(this)), m_buttonRow(new QWidget(this)) {
    setObjectName(QStringLiteral("ModalAlert"));
    m_icon->setPixmap(ImageRegistry::shared().imageNamed(QString::fromLatin1(kAlertIcon)));
    m_icon->setAlignment(Qt::AlignTop);
    for (QLabel *label : {m_message, m_informative}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    QFont bold = m_message->font();
    bold.setBold(true);
    m_message->setFont(bold);

    auto *texts = new QVBoxLayout;
    texts->addWidget(m_message);
    texts->addWidget(m_informative);
    texts->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(m_icon);
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setDirection(QBoxLayout::RightToLeft);
    // The stretch stays the last item and, with the direction reversed, fills the left side, which
    // pushes the buttons to the right.
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addWidget(m_buttonRow);
    setFixedWidth(420);
}

void ModalAlert::setMessageText(const QString &text) {
    m_message->setText(text);
}

void ModalAlert::setInformativeText(const QString &text) {
    m_informative->setText(text);
}

void ModalAlert::setIcon(const QPixmap &icon) {
    m_icon->setPixmap(icon);
}

QPushButton *ModalAlert::addButtonWithTitle(const QString &title) {
    auto *button = new QPushButton(title, m_buttonRow);
    // Taken before the button joins the list, so the first gets 1000 + 0 and the second 1000 + 1.
    const long code = kFirstButtonReturn + m_buttons.size();
    if (m_buttons.isEmpty())
        button->setDefault(true);
    auto *layout = static_cast<QBoxLayout *>(m_buttonRow->layout());
    // Inserts just before the stretch: with one button present the count is 2, so the next goes to
    // index 1.
    layout->insertWidget(layout->count() - 1, button);
    connect(button, &QPushButton::clicked, this, [this, code] {
        // stopModalWithCode ends the innermost run whoever started it, so a click outside this
        // alert's run must not call it.
        if (m_running)
            ModalRunner::shared().stopModalWithCode(code);
    });
    m_buttons << button;
    return button;
}

long ModalAlert::runModal() {
    if (m_buttons.isEmpty())
        addButtonWithTitle(QStringLiteral("OK"));
    // The size has to be final before centring, which uses rect(). On an area 1000 wide starting
    // at 0, a 420 wide alert lands at x = 499 - 209 = 290.
    adjustSize();
    const QWidget *over = QApplication::activeWindow();
    const QRect area =
        over ? over->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - rect().center());
    m_running = true;
    const long code = ModalRunner::shared().runModalForWindow(this);
    m_running = false;
    // The runner leaves the window on screen, so it is hidden here.
    hide();
    return code;
}

void ModalAlert::closeEvent(QCloseEvent *event) {
    // The close is refused so that the window stays until the run has ended and runModal hides it.
    // With two buttons the code is 1000 + 2 - 1 = 1001. The list is not empty during a run, since
    // runModal adds a button when there is none.
    event->ignore();
    if (m_running)
        ModalRunner::shared().stopModalWithCode(kFirstButtonReturn + m_buttons.size() - 1);
}
