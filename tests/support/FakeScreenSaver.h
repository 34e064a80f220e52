// A stand-in for the desktop's screen-saver service on a test's own bus: it hands out
// inhibition cookies, records every Inhibit and UnInhibit it gets, can answer late (to
// let a test act while an answer is on its way) or refuse.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    FakeScreenSaver() = default;
    ~FakeScreenSaver() override;

    // Registers the service and its object on `bus`; false when the name is taken.
    bool registerOn(const QDBusConnection &bus);

    // "Inhibit <app>/<reason> -> <cookie>", "UnInhibit <cookie>", in order.
    QStringList calls;
    // Cookies handed out and not given back.
    QSet<quint32> held;
    // Answers to Inhibit wait this long (0: at once); refusing answers with an error.
    int answerDelayMs = 0;
    bool refuse = false;

public slots:
    quint32 Inhibit(const QString &application, const QString &reason);
    void UnInhibit(quint32 cookie);

private:
    QDBusConnection m_bus{QString()};
    quint32 m_next = 100;
};
