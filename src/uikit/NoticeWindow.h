// A small modal child window of the main window with a title, a message and one button
// that ends the modal run with the main window's modal code (MainWindowAccess).
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

class NoticeWindow : public QWidget {
    Q_OBJECT
public:
    NoticeWindow(const QString &title, const QString &message);

    void setMessage(const QString &message);
    QString message() const;
    QPushButton *closeButton() const { return m_closeButton; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_message;
    QPushButton *m_closeButton;
};
