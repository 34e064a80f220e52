/*
 * Assembles the channel bar and passes its events on to the home page. loadView creates the
 * children and viewDidLoad wires them, so the view has to exist before the list can be used. A
 * chosen channel travels from the list through homeTopListView to the delegate; content and index
 * travel the other way.
 */
#include "app/HomeTopViewController.h"

#include "uikit/AutoresizingMask.h"
#include "uikit/BaseButton.h"
#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"

QWidget *HomeTopViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("HomeTopViewController"));
    view->resize(1280, kBarHeight);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);

    m_spreadButton = new BaseButton(view);
    m_spreadButton->setImage(ImageRegistry::shared().imageNamed(QString::fromLatin1(kSpreadImage)));
    m_spreadButton->cell()->setHoverImage(
        ImageRegistry::shared().imageNamed(QString::fromLatin1(kSpreadHoverImage)));
    m_spreadButton->setCursor(Qt::PointingHandCursor);
    m_spreadButton->setToolTip(QStringLiteral("全部频道"));
    DesignGeometry::setFrame(m_spreadButton, QRectF(20, (kBarHeight - 32) / 2.0, 32, 32));
    m_spreadButton->awakeFromNib();

    m_listView = new HomeTopListView(view);
    // The list starts with no width and gets one when setContent reports it. Its bottom edge is at
    // 1, which leaves the lowest point of the bar to the grey line.
    DesignGeometry::setFrame(m_listView, QRectF(kListLeft, 1, 0, kBarHeight - 1));
    // Rounded up so that a fractional width never cuts the content: 110.4 becomes 111. The list is
    // also the context object, so the connection ends with it.
    QObject::connect(
        m_listView, &HomeTopListView::widthConstraintChanged, m_listView,
        [list = m_listView](qreal width) { list->resize(int(std::ceil(width)), list->height()); });

    m_bottomLine = new QWidget(view);
    DesignGeometry::setFrame(m_bottomLine, QRectF(0, 0, view->width(), 1));
    AutoresizingMask::setAutoresizingMask(m_bottomLine, AutoresizingMask::WidthSizable);
    return view;
}

void HomeTopViewController::viewDidLoad() {
    CocoaBaseViewController::viewDidLoad();
    m_bottomLine->setAutoFillBackground(true);
    QPalette palette = m_bottomLine->palette();
    palette.setColor(QPalette::Window, QColor(187, 187, 187));
    m_bottomLine->setPalette(palette);
    connect(m_spreadButton, &BaseButton::singleClicked, this,
            &HomeTopViewController::spreadButtonAction);
    m_listView->setDelegate(this);
}

void HomeTopViewController::homeTopListView(HomeTopListView *, const QVariant &channel) {
    if (m_delegate)
        m_delegate->homeTopVC(this, channel);
}

void HomeTopViewController::setContent(const std::shared_ptr<LHSafeMutableArray> &items) {
    // Called for its effect: m_listView is null until loadView has run.
    view();
    m_listView->setContent(items);
}

void HomeTopViewController::switchItemByIndex(qint64 index) {
    view();
    m_listView->switchItemByIndex(index);
}

void HomeTopViewController::spreadButtonAction() {
    if (m_delegate)
        m_delegate->homeTopDidSpread(this);
}
