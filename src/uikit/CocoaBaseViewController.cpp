#include "uikit/CocoaBaseViewController.h"

CocoaBaseViewController::CocoaBaseViewController() = default;

CocoaBaseViewController::~CocoaBaseViewController() {
    m_childs.clear();
    m_parentVC = nullptr;
    // A view still in a widget tree belongs to that tree; one outside every tree is ours.
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
}

QWidget *CocoaBaseViewController::view() {
    if (!m_viewLoaded) {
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
    if (Ptr self = sharedRef()) {
        DefaultModeScheduler::shared().perform(
            nullptr, delay, [self = std::move(self), call = std::move(call)] { call(); });
    } else {
        DefaultModeScheduler::shared().perform(this, delay, std::move(call));
    }
}

void CocoaBaseViewController::addChildVC(const Ptr &child) {
    if (!child)
        return;
    child->m_parentVC = this;
    m_childs.append(child);
}

void CocoaBaseViewController::removeChildVC(CocoaBaseViewController *child) {
    m_childs.removeAll(child);
}

void CocoaBaseViewController::removeFromParentVC() {
    if (m_parentVC)
        m_parentVC->removeChildVC(this);
}
