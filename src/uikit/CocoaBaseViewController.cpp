/*
 * Loads the view on first request and runs deferred calls, holding the controller alive meanwhile
 * if it is shared.
 */
#include "uikit/CocoaBaseViewController.h"

CocoaBaseViewController::CocoaBaseViewController() = default;

CocoaBaseViewController::~CocoaBaseViewController() {
    m_childs.clear();
    // A view still in a widget tree belongs to that tree; one outside every tree is ours.
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
}

QWidget *CocoaBaseViewController::view() {
    if (!m_viewLoaded) {
        // Set before loading, so that view() called from loadView() or viewDidLoad() does not load
        // again; inside loadView() it still answers nullptr.
        m_viewLoaded = true;
        m_view = loadView();
        viewDidLoad();
    }
    return m_view;
}

QWidget *CocoaBaseViewController::loadView() {
    return new QWidget;
}

void CocoaBaseViewController::viewDidLoad() {}

void CocoaBaseViewController::didAppear(QObject *) {}

void CocoaBaseViewController::didDisappear() {}

void CocoaBaseViewController::completeCall(std::function<void()> call, double delay) {
    // The closure itself owns a shared controller; an unshared one is passed as the context object
    // instead.
    if (Ptr self = sharedRef()) {
        DefaultModeScheduler::shared().perform(
            nullptr, delay, [self = std::move(self), call = std::move(call)] { call(); });
    } else {
        DefaultModeScheduler::shared().perform(this, delay, std::move(call));
    }
}
