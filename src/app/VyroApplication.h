// The application object: an exception that escapes an event handler is reported (where
// it was thrown, as the error event) and the event counts as handled, so the client goes
// on running instead of ending.
#pragma once

#include <QApplication>

#include <functional>

class VyroApplication : public QApplication {
    Q_OBJECT
public:
    // Gets the exception's reason and the addresses recorded where it was thrown.
    using ExceptionHandler = std::function<void(const QString &reason, const QList<quintptr> &)>;

    VyroApplication(int &argc, char **argv);

    void setExceptionHandler(ExceptionHandler handler) { m_handler = std::move(handler); }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    ExceptionHandler m_handler;
};
