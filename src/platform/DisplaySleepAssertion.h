// Keeps the display awake while a video plays: an inhibition asked of the desktop's screen
// saver over D-Bus, asynchronously, so the GUI never waits for the bus. A missing or failing
// service is a failed assertion, silently: nothing is shown and nothing is released.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class DisplaySleepAssertion : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kService = "org.freedesktop.ScreenSaver";
    static constexpr const char *kPath = "/org/freedesktop/ScreenSaver";
    static constexpr const char *kInterface = "org.freedesktop.ScreenSaver";
    static constexpr const char *kApplicationName = "VyroTV";
    static constexpr const char *kPlayReason = "Play For Video";

    // The result codes of a create or a release: 0 for success.
    static constexpr int kSuccess = 0;
    static constexpr int kPending = 1;
    static constexpr int kFailed = -1;

    explicit DisplaySleepAssertion(QObject *parent = nullptr);
    // An assertion still held (or still on its way) is given back.
    ~DisplaySleepAssertion() override;

    // Asks for the inhibition; the answer comes later (resultCode() kPending until then).
    // Nothing while one is held or asked for.
    void create(const QString &reason = QString::fromLatin1(kPlayReason));
    // Gives back the inhibition when one is held; marks a pending one to be given back
    // when its answer comes. Nothing after a failed create.
    void release();

    // Result of the last create or release: kSuccess, kPending or kFailed.
    int resultCode() const { return m_resultCode; }
    // The cookie of the held inhibition (0 for none).
    quint32 assertionID() const { return m_cookie; }
    bool isHeld() const { return m_held; }

    // The bus every new assertion uses: the session bus unless set (tests give each
    // process a bus of its own).
    static void setBus(const QDBusConnection &bus);
    static QDBusConnection bus();

signals:
    // A create or a release has its answer.
    void resultChanged(int resultCode);

private:
    void inhibitAnswered(bool ok, quint32 cookie);
    static void sendUnInhibit(QDBusConnection bus, quint32 cookie);

    QDBusConnection m_bus;
    int m_resultCode = kFailed;
    quint32 m_cookie = 0;
    bool m_held = false;
    bool m_pending = false;
    bool m_releaseWhenAnswered = false;
};
