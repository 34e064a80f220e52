/*
 * Asks for the channel list once the panel has appeared and fills two child controllers from the
 * answer. The answer is checked on arrival and, after a delay the handover picks, goes whole to
 * the list while its first channel goes to the tree. A choice in the list then changes just the
 * tree. The running request marks which answer still counts, so dropping it also voids an answer
 * that is waiting out its delay. The retract button and the application-wide click monitor both
 * end in retractbuttonAction, which asks the delegate to close the panel.
 */
#include "browse/ChannelViewController.h"

#include "browse/ChannelData.h"
#include "browse/ChannelMajor.h"
#include "browse/ChannelTreeViewController.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "uikit/AutoresizingMask.h"
#include "uikit/BaseButton.h"
#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/NSEventMontor.h"

#include <QMouseEvent>

namespace {
// Minimum edges inside, maximum edges outside; an empty rectangle holds nothing.
bool contains(const QRectF &rect, const QPointF &point) {
    // A window narrower than the panel gives the caller's rectangles a negative width, which
    // counts as empty here. With the far edges left out, rectangles that touch share no point.
    return rect.width() > 0 && rect.height() > 0 && point.x() >= rect.left() &&
           point.x() < rect.left() + rect.width() && point.y() >= rect.top() &&
           point.y() < rect.top() + rect.height();
}
} // namespace

int ChannelViewController::panelWidth() {
    // The tree's 236 and the retract column's 20 add 256 to the list column's width.
    return ChannelListViewController::kWidth + ChannelTreeViewController::kWidth +
           kRetractColumnWidth;
}

bool ChannelViewController::isRetractPoint(const QPointF &point, const QSizeF &panel,
                                           const QRectF &button, qreal windowWidth) {
    // Example: a panel of 400 x 688, its button 20 wide at y 312 and 64 high, a window 1200 wide.
    // Below covers x 380 to 1200 and y 0 to 312, beside x 400 to 1200 and y 312 to 376, above x
    // 380 to 1200 and y 376 to 688.
    const qreal pw = panel.width(), ph = panel.height();
    const qreal bw = button.width(), by = button.y(), bh = button.height();
    // Rectangles here are bottom-left-origin: (x, y) is the lower left corner.
    const QRectF below(pw - bw, 0, windowWidth - (pw - bw), by);
    // Starts at the panel's edge, not at the button's: a press on the button itself, such as (390,
    // 340), must match nothing here, or it would retract once on the press and again on the
    // button's click.
    const QRectF beside(pw, by, windowWidth - pw, bh);
    const QRectF above(pw - bw, by + bh, windowWidth - (pw - bw), ph - (by + bh));
    return contains(below, point) || contains(beside, point) || contains(above, point);
}

ChannelViewController::ChannelViewController() = default;

ChannelViewController::~ChannelViewController() {
    // The monitor goes first: the QPointer in its callback is cleared only in the QObject base
    // destructor, so until then a click could still reach a half-destroyed panel.
    if (m_eventMontor)
        m_eventMontor->removeMonitor();
    m_eventMontor.reset();
    cancelOperation();
    // The column and the tree leave the panel's view; their controllers free them.
    for (CocoaBaseViewController *child :
         {static_cast<CocoaBaseViewController *>(m_channelListVC.get()),
          static_cast<CocoaBaseViewController *>(m_channelTreeVC.get())}) {
        // Qt deletes child widgets with their parent, so a view left in the panel would be deleted
        // along with the panel's view too.
        if (child && child->isViewLoaded())
            if (QWidget *childView = child->view())
                childView->setParent(nullptr);
    }
    // The list is shared and may outlive the panel, so its pointer back is cleared.
    if (m_channelListVC)
        m_channelListVC->setDelegate(nullptr);
}

QWidget *ChannelViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("ChannelViewController"));
    view->resize(panelWidth(), 688);
    m_retractButton = new BaseButton(view);
    m_retractButton->setObjectName(QStringLiteral("ChannelRetractButton"));
    m_retractButton->setImage(
        ImageRegistry::shared().imageNamed(QString::fromLatin1(kRetractImage)));
    m_retractButton->setCursor(Qt::PointingHandCursor);
    // At the initial height of 688 the button sits at y (688 - 64) / 2 = 312, in the last 20
    // pixels of the width.
    DesignGeometry::setFrame(m_retractButton, QRectF(panelWidth() - kRetractColumnWidth,
                                                     (view->height() - kRetractButtonHeight) / 2.0,
                                                     kRetractColumnWidth, kRetractButtonHeight));
    // Flexible margins on both sides keep the button centred when the panel's height changes.
    AutoresizingMask::setAutoresizingMask(m_retractButton, AutoresizingMask::MinYMargin |
                                                               AutoresizingMask::MaxYMargin);
    return view;
}

void ChannelViewController::viewDidLoad() {
    CocoaBaseViewController::viewDidLoad();
    QWidget *panel = view();

    connect(m_retractButton, &QAbstractButton::clicked, this,
            &ChannelViewController::retractbuttonAction);
    m_retractButton->cell()->setHoverImage(
        ImageRegistry::shared().imageNamed(QString::fromLatin1(kRetractHoverImage)));

    // The list column comes first because the tree is placed at the column's right edge, using its
    // width.
    m_channelListVC = create<ChannelListViewController>();
    QWidget *column = m_channelListVC->view();
    column->setParent(panel);
    DesignGeometry::setFrame(column, QRectF(0, 0, column->width(), panel->height()));
    AutoresizingMask::setAutoresizingMask(column, AutoresizingMask::HeightSizable);
    m_channelListVC->setDelegate(this);
    column->show();

    m_channelTreeVC = create<ChannelTreeViewController>();
    QWidget *tree = m_channelTreeVC->view();
    tree->setParent(panel);
    DesignGeometry::setFrame(tree, QRectF(column->width(), 0, tree->width(), panel->height()));
    AutoresizingMask::setAutoresizingMask(tree, AutoresizingMask::HeightSizable);
    tree->show();

    m_eventMontor = std::make_unique<NSEventMontor>();
    QPointer<ChannelViewController> self(this);
    m_eventMontor->addMonitor(
        [self](QMouseEvent *, QWidget *window, const QPointF &locationInWindow) {
            if (self)
                self->handlePointContain(window, locationInWindow);
        },
        NSEventMontor::LeftMouseDown);
}

ChannelViewControllerDelegate *ChannelViewController::delegate() const {
    // A delegate that is a QObject is dropped when it is destroyed.
    return m_delegateIsObject && !m_delegateObject ? nullptr : m_delegate;
}

void ChannelViewController::setDelegate(ChannelViewControllerDelegate *delegate) {
    m_delegate = delegate;
    // The delegate interface is no QObject, so a cast finds out whether the object behind it is
    // one. The flag remembers the result: later a null m_delegateObject alone could mean either a
    // destroyed object or a plain one. A plain delegate is not tracked and must be unset before it
    // goes.
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

void ChannelViewController::didAppear(QObject *sender) {
    CocoaBaseViewController::didAppear(sender);
    startOperation();
}

void ChannelViewController::didDisappear() {
    CocoaBaseViewController::didDisappear();
    cancelOperation();
    if (m_channelListVC)
        m_channelListVC->didDisappear();
    if (m_channelTreeVC)
        m_channelTreeVC->didDisappear();
}

void ChannelViewController::startOperation() {
    cancelOperation();
    m_handover.settle();
    m_channelOperation = ChannelMajor::buildOperation(this);
    m_channelOperation->startOperation();
}

void ChannelViewController::cancelOperation() {
    if (!m_channelOperation)
        return;
    // Dropping the pointer is not enough, since the delayed call in didDownloadedJsonData may hold
    // the operation too. It is therefore cancelled and cut off from the panel before the reset.
    m_channelOperation->cancel();
    m_channelOperation->setDelegate(nullptr);
    m_channelOperation.reset();
}

void ChannelViewController::didDownloadedJsonData(JsonHttpOperation *operation,
                                                  const QVariant &object, const HttpError &error) {
    if (!jsonProcess(operation, object, error))
        return;
    // An answer to a request that has since been replaced or dropped is ignored.
    if (!m_channelOperation || operation != m_channelOperation.get())
        return;
    // An answer of another type ends here too, and the channels on show stay.
    auto answer = std::dynamic_pointer_cast<ChannelMajor>(object.value<ArchivablePtr>());
    if (!answer)
        return;
    const double delay = m_handover.handOver(bool(m_channel), kReplaceDelaySeconds);
    // A panel that has slid out meanwhile shows nothing more and asks for no tree.
    completeCall(
        [this, answer, operation = m_channelOperation] {
            // The captured shared pointer keeps the old operation alive, so a newer one cannot
            // have the same address and pass this test by chance.
            if (operation == m_channelOperation)
                process(answer);
        },
        delay);
}

void ChannelViewController::process(std::shared_ptr<ChannelMajor> answer) {
    m_handover.settle();
    // The answer is dereferenced below and must not be null, which the caller has checked. Both
    // child controllers must exist as well, so the view has to be loaded before this runs.
    m_channel = std::move(answer);
    m_channelListVC->didAppear(m_channel);
    const auto items = m_channel->items();
    // An empty list shows no tree and asks for none.
    m_channelTreeVC->didAppear(items ? items->objectAt<ChannelData>(0) : nullptr);
}

void ChannelViewController::switchChannel(ChannelListViewController *, qint64 index) {
    // With no list yet, or an index that yields no channel, the tree stays as it is; handing it
    // null would empty it.
    const auto items = m_channel ? m_channel->items() : nullptr;
    if (const auto channel = items ? items->objectAt<ChannelData>(index) : nullptr)
        m_channelTreeVC->didAppear(channel);
}

void ChannelViewController::retractbuttonAction() {
    if (ChannelViewControllerDelegate *owner = delegate())
        owner->channelDidRetract(this);
}

void ChannelViewController::handlePointContain(const QWidget *eventWindow,
                                               const QPointF &locationInWindow) {
    // Clicks while another page covers the home page leave the panel open.
    if (!MainWindowAccess::shared()->isHomePageCurrent())
        return;
    QWidget *panel = isViewLoaded() ? view() : nullptr;
    if (!panel || !panel->window() || !m_retractButton)
        return;
    // A click in another window of the client (the help or login window, an alert) lies in
    // none of the rectangles of the panel's window, wherever that window is on screen.
    const std::optional<QPointF> local =
        NSEventMontor::locationInView(panel, eventWindow, locationInWindow);
    if (!local)
        return;
    // Into the panel's own coordinates, origin at its bottom left.
    const QPointF point(local->x(), panel->height() - local->y());
    // In a panel 688 high, a click 100 below the top has become y = 588 here, above the button's
    // upper edge at 376.
    if (isRetractPoint(point, QSizeF(panel->size()), DesignGeometry::frame(m_retractButton),
                       panel->window()->width()))
        retractbuttonAction();
}
