// A modal alert: a message, an informative text, an icon and buttons; server texts are shown as
// plain text. Its run is a ModalRunner run, so a watcher of that runner (a test) can answer it.
#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QHBoxLayout;

class Alert : public QWidget {
    Q_OBJECT
public:
    static constexpr long kFirstButtonReturn = 1000;
    static constexpr long kSecondButtonReturn = 1001;

    explicit Alert(QWidget *parent = nullptr);

    void setMessageText(const QString &text);
    QString messageText() const;
    void setInformativeText(const QString &text);
    QString informativeText() const;
    // An image of the registry; the name stays readable for tests.
    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }
    // Buttons are laid out in the order they were added; the first is the default.
    QPushButton *addButtonWithTitle(const QString &title);
    const QList<QPushButton *> &buttons() const { return m_buttons; }

    // Shows the alert and runs it modally until a button is chosen (or the window is
    // closed, which answers ModalRunner::kStopped): kFirstButtonReturn + the button's index.
    // Keep the alert alive for the run.
    long runModal();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_icon;
    QLabel *m_message;
    QLabel *m_informative;
    QHBoxLayout *m_buttonRow;
    QList<QPushButton *> m_buttons;
    QString m_iconName;
    bool m_running = false;
};
