/*
 * Builds the window on first request and runs deferred calls under the same ownership rule as the
 * page controllers.
 */
#include "uikit/CocoaBaseWindowController.h"

CocoaBaseWindowController::CocoaBaseWindowController() = default;

CocoaBaseWindowController::~CocoaBaseWindowController() {
    m_childs.clear();
    // A parented window is left to its parent, and the QPointer is null if the window is already
    // gone, so nothing is deleted twice.
    if (m_window && !m_window->parentWidget())
        delete m_window.data();
}

QWidget *CocoaBaseWindowController::window() {
    if (!m_windowLoaded) {
        // The flag goes first so that windowDidLoad() can call window() without building another.
        m_windowLoaded = true;
        m_window = loadWindow();
        windowDidLoad();
    }
    return m_window;
}

QWidget *CocoaBaseWindowController::loadWindow() {
    return new QWidget(nullptr, Qt::Window);
}

void CocoaBaseWindowController::windowDidLoad() {}

void CocoaBaseWindowController::didAppear(QObject *) {}

void CocoaBaseWindowController::didDisappear() {}

void CocoaBaseWindowController::completeCall(std::function<void()> call, double delay) {
    if (Ptr self = sharedRef()) {
        DefaultModeScheduler::shared().perform(
            nullptr, delay, [self = std::move(self), call = std::move(call)] { call(); });
    } else {
        DefaultModeScheduler::shared().perform(this, delay, std::move(call));
    }
}
