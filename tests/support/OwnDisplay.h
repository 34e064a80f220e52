// An X server (Xvfb) of a test's own, for a test whose input or activation would disturb
// the tests beside it on the shared display, or be disturbed by them. Stopped with the object.
#pragma once

#include <QProcess>
#include <QString>

class OwnDisplay {
public:
    OwnDisplay() = default;
    ~OwnDisplay();
    OwnDisplay(const OwnDisplay &) = delete;
    OwnDisplay &operator=(const OwnDisplay &) = delete;

    // Starts a 1920x1080 server on a free display number; its name (":N"), empty when none
    // could start.
    QString start();

private:
    QProcess m_server;
};
