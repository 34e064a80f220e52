// The sign-in manager: loads the saved account at start-up and signs in on its own when
// automatic sign-in is on.
#pragma once

#include <QObject>

class UserInfoMgr : public QObject {
    Q_OBJECT
public:
    static UserInfoMgr *singleton();

    // Reads the saved account and starts the automatic sign-in when it is on.
    void loadData();
    // True while a sign-in without window is under way.
    bool isRequestAutoLogin() const { return m_requestAutoLogin; }

    int loadCount() const { return m_loadCount; }

private:
    UserInfoMgr() = default;
    bool m_requestAutoLogin = false;
    int m_loadCount = 0;
};
