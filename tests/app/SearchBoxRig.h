// What the main window's search box tests reach: the controller, the box, its field and
// drop-down, and clicks delivered as the window system delivers them (to the window, so
// the focus rule and Qt's click-to-focus run in their real order).
#pragma once

#include "app/MainViewController.h"
#include "app/MainWindowController.h"
#include "app/TopViewController.h"
#include "search/SearchFlexPanelViewController.h"
#include "support/PointerEvents.h"

#include <QTest>
#include <QWidget>

namespace searchboxrig {

inline MainWindowController *mwc() {
    return MainWindowController::singleton();
}
inline TopPanelView *box() {
    return mwc()->topViewController()->searchTopPanelView();
}
inline SearchViewTextField *field() {
    return box()->textField();
}
inline SearchFlexPanelViewController *dropDown() {
    return mwc()->mainViewController()->childVCByClass<SearchFlexPanelViewController>();
}
// Pressed and released over `widget` (its centre by default).
inline void clickAt(QWidget *widget, QPoint p = QPoint(-1, -1)) {
    PointerEvents::clickThroughWindow(widget, p);
}

} // namespace searchboxrig
