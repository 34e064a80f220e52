#include "uikit/MainWindowAccess.h"

namespace {
MainWindowAccess *g_installed = nullptr;
}

MainWindowAccess *MainWindowAccess::shared() {
    static MainWindowAccess nothing;
    return g_installed ? g_installed : &nothing;
}

void MainWindowAccess::setShared(MainWindowAccess *access) {
    g_installed = access;
}
