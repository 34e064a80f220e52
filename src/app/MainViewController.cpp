/*
 * Stacks the top bar and the page area inside one root view and switches the page area between two
 * frames as the window enters and leaves full screen. The window's notifications arrive over the
 * shared bus, which viewDidLoad joins and the destructor leaves. Frames are counted from the
 * bottom edge, so the page area starts at y 0 and the bar sits above it.
 */
#include "app/MainViewController.h"

#include "app/ContentViewController.h"
#include "app/MainWindow.h"
#include "app/TopViewController.h"
#include "platform/NotificationBus.h"
#include "uikit/AutoresizingMask.h"
#include "uikit/DesignGeometry.h"

namespace {
constexpr unsigned kTopBarMask = 10;  // flexible width and bottom margin
constexpr unsigned kPageMask = 18;    // flexible width and height
} // namespace

MainViewController::~MainViewController() {
    // The bus handlers capture this, so they must be gone before the object is.
    NotificationBus::shared().unsubscribeAll(this);
}

QWidget *MainViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("MainViewController"));
    view->resize(1120, 720);
    return view;
}

void MainViewController::viewDidLoad() {
    CocoaBaseViewController::viewDidLoad();
    NotificationBus &bus = NotificationBus::shared();
    bus.subscribe(QString::fromLatin1(MainWindow::kDidEnterFullScreen), this,
                  [this](const Notification &) { windowDidEnterFullScreen(); });
    bus.subscribe(QString::fromLatin1(MainWindow::kDidExitFullScreen), this,
                  [this](const Notification &) { windowDidExitFullScreen(); });

    QWidget *root = view();
    m_topViewController = create<TopViewController>();
    QWidget *top = m_topViewController->view();
    top->setParent(root);
    // The bar's view brings its own height, so it is built first: in a view 720 high, a bar of 60
    // would start at y 660 and leave 660 for the pages.
    const qreal topHeight = top->height();
    DesignGeometry::setFrame(top, QRectF(0, root->height() - topHeight, root->width(), topHeight));
    AutoresizingMask::setAutoresizingMask(top, kTopBarMask);
    top->show();

    m_contentViewController = create<ContentViewController>();
    QWidget *content = m_contentViewController->view();
    content->setParent(root);
    DesignGeometry::setFrame(content, QRectF(0, 0, root->width(), root->height() - topHeight));
    AutoresizingMask::setAutoresizingMask(content, kPageMask);
    content->show();
    content->raise();
}

void MainViewController::windowDidEnterFullScreen() {
    if (!m_contentViewController)
        return;
    QWidget *content = m_contentViewController->view();
    QWidget *root = view();
    // The bar is not hidden, only covered, which is why the content is raised over it.
    DesignGeometry::setFrame(content, QRectF(0, 0, root->width(), root->height()));
    AutoresizingMask::setAutoresizingMask(content, AutoresizingMask::AllFlexible);
    content->raise();
}

void MainViewController::windowDidExitFullScreen() {
    if (!m_contentViewController || !m_topViewController)
        return;
    QWidget *content = m_contentViewController->view();
    QWidget *root = view();
    // The bar's lower edge is also the height left for the pages, so the current bar position is
    // read instead of a remembered height.
    const qreal topY = DesignGeometry::frame(m_topViewController->view()).y();
    DesignGeometry::setFrame(content, QRectF(0, 0, root->width(), topY));
    AutoresizingMask::setAutoresizingMask(content, kPageMask);
}
