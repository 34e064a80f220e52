/*
 * Keeps one controller per page slot and swaps their views inside a single container. Requests by
 * type, by name or for going back pass through dynamicCreateController, which fills an empty slot,
 * and then switchController, which hides the old view and shows the new one. The slot number ties
 * everything together: it indexes the class list and the controller list, and it is the value held
 * in m_curType and m_beforeType.
 */
#include "app/ContentViewController.h"

#include "app/HomeViewController.h"
#include "browse/PosterPictureView.h"
#include "player/PlayerViewController.h"
#include "search/SearchViewController.h"
#include "uikit/AutoresizingMask.h"
#include "uikit/ImageRegistry.h"

namespace {
// The name comes from Qt's meta-object, so T needs its own Q_OBJECT; without it the base class's
// name would be recorded. The page itself is made only when the lambda runs.
template <class T> ContentViewController::PageClass pageClass() {
    return {QString::fromLatin1(T::staticMetaObject.className()),
            [] { return CocoaBaseViewController::Ptr(CocoaBaseViewController::create<T>()); }};
}
} // namespace

// The order of the classes must match PageType, because the enum value is used directly as the
// index. m_controllers starts as three null pointers, one for each class.
ContentViewController::ContentViewController()
    : m_controllerClass{pageClass<HomeViewController>(), pageClass<PlayerViewController>(),
                        pageClass<SearchViewController>()},
      m_controllers(3) {}

QWidget *ContentViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("ContentViewController"));
    return view;
}

void ContentViewController::viewDidLoad() {
    CocoaBaseViewController::viewDidLoad();
    switchHomeViewController();
}

CocoaBaseViewController *ContentViewController::controllerInSlot(qint64 index) const {
    if (index < 0 || index >= m_controllers.size())
        return nullptr;
    return m_controllers.at(index).get();
}

CocoaBaseViewController *ContentViewController::dynamicCreateController(qint64 index) {
    if (index < 0 || index >= m_controllerClass.size())
        return nullptr;
    if (CocoaBaseViewController *existing = controllerInSlot(index))
        return existing;
    CocoaBaseViewController::Ptr page = m_controllerClass.at(index).create();
    // Stored before its view is asked for, so any later request for this slot finds this page and
    // does not make a second one.
    m_controllers[index] = page;
    // The player gets whatever preparation is known so far, possibly null, before its view is
    // asked for. A later setPlaybackPreparation reaches it through its slot.
    if (auto *player = dynamic_cast<PlayerViewController *>(page.get()))
        player->setPreparation(m_preparation);
    QWidget *container = view();
    if (QWidget *pageView = page->view(); pageView && container) {
        // The page lives in the switcher from the start, hidden until it is shown, so a
        // resize of the window reaches every page.
        pageView->hide();
        pageView->setParent(container);
        pageView->setGeometry(container->rect());
        AutoresizingMask::setAutoresizingMask(pageView, AutoresizingMask::AllFlexible);
    }
    return page.get();
}

qint64 ContentViewController::slotOf(const CocoaBaseViewController *controller) const {
    for (qint64 i = 0; i < m_controllers.size(); ++i)
        if (controller && m_controllers.at(i).get() == controller)
            return i;
    return -1;
}

qint32 ContentViewController::contentViewType(qint64 index) {
    return index >= 0 && index <= Search ? qint32(index) : qint32(None);
}

// Only a controller already held in a slot can be shown; a foreign one, null or the current page
// changes nothing, not even the remembered page.
void ContentViewController::switchController(CocoaBaseViewController *controller) {
    if (!controller)
        return;
    const qint64 slot = slotOf(controller);
    if (slot < 0 || slot == m_curType)
        return;
    // On the first switch m_curType is None (3), so there is no old view to hide.
    if (m_curType < None) {
        if (CocoaBaseViewController *current = controllerInSlot(m_curType))
            if (QWidget *currentView = current->view()) {
                currentView->hide();
                // No poster is in sight now: the pictures cut for them and the
                // placeholders none shows are drawn again when a page shows.
                PosterPictureView::releaseKeptCuts();
                PosterPictureView::letGoOfPicturesIn(currentView);
                ImageRegistry::shared().releaseUnused();
            }
    }
    // Back swaps two values. After Home then Search, before is 0 and current is 2; going back
    // gives before 2 and current 0, so a second back returns to Search. After the very first
    // switch before is None and back does nothing.
    m_beforeType = m_curType;
    if (QWidget *pageView = controller->view()) {
        QWidget *container = view();
        // Covers a page whose view could not be put into the container when it was created.
        if (container && pageView->parentWidget() != container) {
            pageView->setParent(container);
            AutoresizingMask::setAutoresizingMask(pageView, AutoresizingMask::AllFlexible);
        }
        if (container && pageView->size() != container->size()) {
            pageView->setGeometry(container->rect());
            AutoresizingMask::setAutoresizingMask(pageView, AutoresizingMask::AllFlexible);
        }
        pageView->raise();
        pageView->show();
    }
    m_curType = contentViewType(slot);
}

void ContentViewController::switchControllerByType(qint64 type) {
    if (type < Home || type > Search)
        return;
    switchController(dynamicCreateController(type));
}

void ContentViewController::backToBeforeViewController() {
    if (m_beforeType == None)
        return;
    switchController(dynamicCreateController(m_beforeType));
}

void ContentViewController::switchHomeViewController() {
    switchController(dynamicCreateController(Home));
}

void ContentViewController::switchPlayerViewController() {
    switchController(dynamicCreateController(Player));
}

void ContentViewController::switchSearchViewController() {
    switchController(dynamicCreateController(Search));
}

void ContentViewController::setPlaybackPreparation(PlaybackPreparation *preparation) {
    m_preparation = preparation;
    // Looks in the slot without filling it, so handing over a preparation does not create the
    // player page.
    if (auto *player = dynamic_cast<PlayerViewController *>(controllerInSlot(Player)))
        player->setPreparation(preparation);
}

// Like the two getters below, creates the page if its slot is empty but does not show it, so a
// caller can set a page up before switching to it.
HomeViewController *ContentViewController::homeViewController() {
    return dynamic_cast<HomeViewController *>(dynamicCreateController(Home));
}

PlayerViewController *ContentViewController::playerViewController() {
    return dynamic_cast<PlayerViewController *>(dynamicCreateController(Player));
}

SearchViewController *ContentViewController::searchViewController() {
    return dynamic_cast<SearchViewController *>(dynamicCreateController(Search));
}
