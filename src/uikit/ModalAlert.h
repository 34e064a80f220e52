// A modal alert: an icon, a message in bold, an informative text and up to a few
// buttons, the first of them the default. It runs modally (ModalRunner, so deferred work
// waits) and answers which button ended it, numbered like the platform's alerts. Texts
// are shown as plain text.
#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

class ModalAlert : public QWidget {
    Q_OBJECT
public:
    static constexpr long kFirstButtonReturn = 1000;
    static constexpr long kSecondButtonReturn = 1001;
    static constexpr const char *kAlertIcon = "AlertIcon";

    explicit ModalAlert(QWidget *parent = nullptr);

    void setMessageText(const QString &text);
    void setInformativeText(const QString &text);
    void setIcon(const QPixmap &icon);
    // Buttons appear in the order added, the first at the right.
    QPushButton *addButtonWithTitle(const QString &title);

    // Shows the alert centred over the active window and blocks until a button is
    // clicked: kFirstButtonReturn + its index; the close of the window counts as the last
    // button.
    long runModal();

    QLabel *messageLabel() const { return m_message; }
    QLabel *informativeLabel() const { return m_informative; }
    const QList<QPushButton *> &buttons() const { return m_buttons; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_icon;
    QLabel *m_message;
    QLabel *m_informative;
    QWidget *m_buttonRow;
    QList<QPushButton *> m_buttons;
    bool m_running = false;
};
