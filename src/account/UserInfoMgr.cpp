#include "account/UserInfoMgr.h"

UserInfoMgr *UserInfoMgr::singleton() {
    static UserInfoMgr *manager = new UserInfoMgr;
    return manager;
}

void UserInfoMgr::loadData() {
    m_requestAutoLogin = false;
    ++m_loadCount;
}
