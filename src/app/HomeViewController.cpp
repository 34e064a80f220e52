/*
 * Runs the home page: fetches the channel list, fills the bar, and shows a template or library
 * page for the chosen channel. The answer goes from didDownloadedJsonData to process, which opens
 * the first channel; clicks in the bar arrive at homeTopVC and reach openChannel the same way.
 * Content pages are made anew for each switch and lie below the bar. A separate channel panel
 * slides in from the left, and m_animating blocks the spread button until its slide ends.
 */
#include "app/HomeViewController.h"

#include "browse/ChannelData.h"
#include "browse/ChannelMinor.h"
#include "browse/TemplateViewController.h"
#include "search/LibViewController.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "uikit/AutoresizingMask.h"
#include "uikit/DesignGeometry.h"

#include <QVariantAnimation>

namespace {

// One replaceable pair of functions shared by all home pages: one makes the library page, the
// other points it at a library. A function-local static is built on first use, so setLibraryPage
// works at any time, but it affects only pages made afterwards.
HomeViewController::LibraryPage &libraryPage() {
    static HomeViewController::LibraryPage page{
        [] { return CocoaBaseViewController::create<LibViewController>(); },
        [](CocoaBaseViewController *controller, int libId) {
            if (auto *library = qobject_cast<LibViewController *>(controller))
                library->resetWithLibId(libId);
        }};
    return page;
}

} // namespace

void HomeViewController::setLibraryPage(LibraryPage page) {
    libraryPage() = std::move(page);
}

HomeViewController::HomeViewController() = default;

// The slide, the panel and the operation can each call back into this object, so they are cut off
// before the members go.
HomeViewController::~HomeViewController() {
    if (m_slide)
        m_slide->stop();
    if (m_channelVC)
        m_channelVC->setDelegate(nullptr);
    cancelOperation();
}

QWidget *HomeViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("HomeViewController"));
    view->resize(1280, 740);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, TemplateViewController::backgroundColor());
    view->setPalette(palette);
    return view;
}

void HomeViewController::viewDidLoad() {
    CocoaBaseViewController::viewDidLoad();
    QWidget *home = view();
    m_homeTopVC = create<HomeTopViewController>();
    QWidget *bar = m_homeTopVC->view();
    bar->setParent(home);
    // The y origin is at the bottom, so the bar's y is what remains below it: 740 - 52 = 688 at
    // the initial size. contentHeight reads this same value as the room for pages.
    DesignGeometry::setFrame(
        bar, QRectF(0, home->height() - bar->height(), home->width(), bar->height()));
    AutoresizingMask::setAutoresizingMask(bar, AutoresizingMask::WidthSizable |
                                                   AutoresizingMask::MinYMargin);
    m_homeTopVC->setHomeTopVCDelegate(this);
    bar->show();
    // Comes last because the answer fills m_homeTopVC, which must exist by then.
    startOperation();
}

int HomeViewController::contentHeight() const {
    QWidget *bar = m_homeTopVC ? m_homeTopVC->view() : nullptr;
    return bar ? int(DesignGeometry::frame(bar).y()) : 0;
}

// Makes a new page on each call, hidden and sized to the area below the bar. An unknown index, or
// a library page without a create function, gives nullptr, and switchController then keeps the
// present page.
CocoaBaseViewController::Ptr HomeViewController::dynamicCreateController(int index) {
    CocoaBaseViewController::Ptr controller;
    if (index == kTemplateSlot)
        controller = create<TemplateViewController>();
    else if (index == kLibrarySlot)
        controller = libraryPage().create ? libraryPage().create() : nullptr;
    if (!controller)
        return nullptr;
    QWidget *home = view();
    if (QWidget *page = controller->view()) {
        page->setParent(home);
        page->hide();
        DesignGeometry::setFrame(page, QRectF(0, 0, home->width(), contentHeight()));
        AutoresizingMask::setAutoresizingMask(page, AutoresizingMask::WidthSizable |
                                                        AutoresizingMask::HeightSizable);
    }
    return controller;
}

void HomeViewController::switchController(const CocoaBaseViewController::Ptr &controller) {
    if (!controller)
        return;
    // This copy keeps the old controller alive after m_contentVC is replaced, so it can still be
    // told that it disappeared.
    const CocoaBaseViewController::Ptr old = m_contentVC;
    if (old && old != controller) {
        if (QWidget *oldView = old->view()) {
            oldView->hide();
            oldView->setParent(nullptr);
            oldView->deleteLater();
        }
    }
    if (QWidget *page = controller->view()) {
        page->setParent(view());
        // Sent to the back so that the bar and an open channel panel stay on top.
        page->lower();
        page->show();
    }
    // The first switch has no old page to tell.
    if (old && old != controller)
        old->didDisappear();
    m_contentVC = controller;
    controller->didAppear(nullptr);
}

void HomeViewController::switchTemplateViewController() {
    switchController(dynamicCreateController(kTemplateSlot));
}

void HomeViewController::switchLibViewController() {
    switchController(dynamicCreateController(kLibrarySlot));
}

// Selects by position in the list, moves the indicator too, and opens a template page without
// looking at the channel's type, unlike openChannel.
void HomeViewController::switchTemplateViewControllerByIndex(qint64 index) {
    m_selectedIndex = index;
    const auto items = m_channel ? m_channel->items() : nullptr;
    const auto channel = items ? items->objectAt<ChannelData>(index) : nullptr;
    if (!channel)
        return;
    m_homeTopVC->switchItemByIndex(index);
    switchTemplateViewController();
    if (auto *page = qobject_cast<TemplateViewController *>(m_contentVC.get()))
        page->requestByChannelId(channel->channelId().integer());
}

void HomeViewController::showLibrary(int libId) {
    switchLibViewController();
    // If no library page could be made, m_contentVC is still the earlier page, so a reset function
    // has to check the type it is given, as the default one does.
    if (m_contentVC && libraryPage().resetWithLibId)
        libraryPage().resetWithLibId(m_contentVC.get(), libId);
}

void HomeViewController::startOperation() {
    // Drops the previous request first, so at most one operation is held and a new start replaces
    // the old one.
    cancelOperation();
    m_handover.settle();
    m_channelOperation = ChannelMinor::buildOperation(this);
    m_channelOperation->startOperation();
}

void HomeViewController::cancelOperation() {
    if (!m_channelOperation)
        return;
    m_channelOperation->cancel();
    // The operation was built with this object as its delegate. Clearing that matters if someone
    // else still holds the operation after the reset.
    m_channelOperation->setDelegate(nullptr);
    m_channelOperation.reset();
}

void HomeViewController::didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                                               const HttpError &error) {
    if (!jsonProcess(operation, object, error))
        return;
    // An answer from a replaced or cancelled operation no longer matches the one held and is
    // ignored.
    if (!m_channelOperation || operation != m_channelOperation.get())
        return;
    auto answer = std::dynamic_pointer_cast<ChannelMinor>(object.value<ArchivablePtr>());
    if (!answer)
        return;
    // The delay depends on whether a list is already on show, and process then takes over with the
    // new answer.
    const double delay = m_handover.handOver(bool(m_channel), kReplaceDelaySeconds);
    complete(&HomeViewController::process, answer, delay);
}

void HomeViewController::process(std::shared_ptr<ChannelMinor> answer) {
    m_handover.settle();
    m_channel = std::move(answer);
    const auto items = m_channel->items();
    m_homeTopVC->setContent(items);
    // An empty list leaves the slot as it is and asks for no page.
    if (items && items->count() > 0) {
        m_selectedIndex = 0;
        openChannel(items->objectAtIndex(0));
    }
}

void HomeViewController::openChannel(const QVariant &element) {
    const auto channel = std::dynamic_pointer_cast<ChannelData>(element.value<ArchivablePtr>());
    if (!channel)
        return;
    switch (channel->type().integer()) {
    case ChannelData::kTemplatePage:
        switchTemplateViewController();
        if (auto *page = qobject_cast<TemplateViewController *>(m_contentVC.get()))
            page->requestByChannelId(channel->channelId().integer());
        break;
    case ChannelData::kLibraryPage:
        // The id is narrowed to 32 bits because libraries are addressed by int.
        showLibrary(int(qint32(channel->channelId().integer())));
        break;
    // Any other type leaves the page on show untouched.
    default:
        break;
    }
}

void HomeViewController::homeTopDidSpread(HomeTopViewController *) {
    // Clicks during a slide are dropped; m_channelVC stays set until the closing slide ends, so it
    // alone cannot tell open from closing.
    if (m_animating)
        return;
    if (m_channelVC)
        removeChannelVC();
    else
        loadChannelVC();
}

void HomeViewController::homeTopVC(HomeTopViewController *, const QVariant &channel) {
    if (const auto items = m_channel ? m_channel->items() : nullptr) {
        const qint64 index = items->indexOfObject(channel);
        // A channel that is not in the list still opens, but the selected index stays as it was.
        if (index != LHSafeMutableArray::NotFound)
            m_selectedIndex = index;
    }
    openChannel(channel);
    if (m_channelVC)
        removeChannelVC();
}

void HomeViewController::channelDidRetract(ChannelViewController *) {
    removeChannelVC();
}

void HomeViewController::loadChannelVC() {
    auto panel = create<ChannelViewController>();
    QWidget *panelView = panel->view();
    if (!panelView)
        return;
    // Must be set before slideChannelVC, which takes the view to move from this member.
    m_channelVC = panel;
    QWidget *home = view();
    panelView->setParent(home);
    // Starts just outside the left edge: a panel 300 wide begins at x = -300 and slides to 0.
    DesignGeometry::setFrame(panelView,
                             QRectF(-panelView->width(), 0, panelView->width(), contentHeight()));
    AutoresizingMask::setAutoresizingMask(panelView, AutoresizingMask::HeightSizable |
                                                         AutoresizingMask::MaxYMargin);
    panel->setDelegate(this);
    panelView->raise();
    panelView->show();
    m_animating = true;
    // The callback holds the panel weakly, so the animation does not keep it alive, and checks
    // that it is still the current one before reporting to it.
    std::weak_ptr<ChannelViewController> weak = panel;
    slideChannelVC(0, [this, weak] {
        m_animating = false;
        if (const auto shown = weak.lock(); shown && shown == m_channelVC)
            shown->didAppear(nullptr);
    });
}

void HomeViewController::removeChannelVC() {
    if (!m_channelVC)
        return;
    QWidget *panelView = m_channelVC->view();
    m_animating = true;
    std::weak_ptr<ChannelViewController> weak = m_channelVC;
    // The panel is released only in the callback, since its view has to stay in place while it
    // slides out.
    slideChannelVC(panelView ? -panelView->width() : 0, [this, weak] {
        m_animating = false;
        const auto panel = weak.lock();
        if (!panel || panel != m_channelVC)
            return;
        panel->didDisappear();
        if (QWidget *panelView = panel->view()) {
            panelView->hide();
            panelView->setParent(nullptr);
        }
        m_channelVC.reset();
    });
}

void HomeViewController::slideChannelVC(qreal toX, std::function<void()> done) {
    // A new slide replaces the running one, whose end is never reported.
    if (m_slide) {
        m_slide->stop();
        m_slide->deleteLater();
    }
    // Without a view there is nothing to move, yet done still runs, at once, so m_animating cannot
    // stay set.
    QPointer<QWidget> panelView = m_channelVC ? m_channelVC->view() : nullptr;
    if (!panelView) {
        done();
        return;
    }
    auto *slide = new QVariantAnimation(this);
    slide->setDuration(std::max(0, m_slideMilliseconds));
    // Begins where the panel is now, so closing a 300 wide panel caught at -150 runs from -150 to
    // -300.
    slide->setStartValue(qreal(panelView->x()));
    slide->setEndValue(toX);
    // Only x moves; y follows the home page's own resizing.
    connect(slide, &QVariantAnimation::valueChanged, panelView, [panelView](const QVariant &x) {
        panelView->move(int(std::lround(x.toReal())), panelView->y());
    });
    connect(slide, &QAbstractAnimation::finished, this, [this, slide, done = std::move(done)] {
        // Cleared before done runs, and only if no newer slide has taken the member over. Deletion
        // is deferred because the slide is still sending its signal.
        if (m_slide == slide)
            m_slide = nullptr;
        slide->deleteLater();
        done();
    });
    // Stored before start, because a slide of zero length can finish inside start and its handler
    // then has to find and clear this member.
    m_slide = slide;
    slide->start();
}
