/*
 * Builds the idle page and keeps its tiles in step with the play-record store. loadView creates
 * the widgets; viewDidLoad then styles and connects them, places them and does the first fill.
 * Clicks on the tiles come back through the delegate calls: a pick goes on to the main window,
 * while a deletion changes the store, saves it and then runs refreshLocalRecords. Each refresh
 * reads the store again, so a change made to the store shows on the page only after that call.
 */
#include "player/PlayerDefaultViewController.h"

#include "account/UserPlayRecordVideo.h"
#include "account/VyroTVPlayRecords.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "uikit/Alert.h"
#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/VyrotvMacMethod.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kTrashSize = 20;
constexpr int kMargin = 20;
} // namespace

PlayerDefaultViewController::PlayerDefaultViewController() = default;

// The tile strip reports to this controller, so the link is cut before the controller goes. The
// QPointer is null when no view was loaded or when the view was deleted first.
PlayerDefaultViewController::~PlayerDefaultViewController() {
    if (m_playerRecordView)
        m_playerRecordView->setDelegate(nullptr);
}

// The page widget owns all parts through Qt parenting. The members are QPointers, so they turn
// null when the page is deleted rather than dangling.
QWidget *PlayerDefaultViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("PlayerDefaultViewController"));
    view->resize(1280, 640);
    auto *back = new QPushButton(QString::fromUtf8(kBackText), view);
    back->setObjectName(QStringLiteral("backToLib"));
    back->setFlat(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(QStringLiteral("QPushButton { color: #cccccc; border: none; }"
                                       "QPushButton:hover { color: #f88e1b; }"));
    m_back = back;
    m_trashBtn = new BaseButton(view);
    m_trashBtn->setObjectName(QStringLiteral("trashBtn"));
    m_trashBtn->setImage(ImageRegistry::shared().imageNamed(QString::fromLatin1(kTrashImage)));
    m_trashBtn->awakeFromNib();
    m_playerRecordView = new PlayerRecordView(view);
    m_noRecord = new QWidget(view);
    m_noRecord->setObjectName(QStringLiteral("noRecord"));
    auto *text = new QLabel(QString::fromUtf8(kNoRecordText), m_noRecord);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, QColor(153, 153, 153));
    text->setPalette(palette);
    auto *layout = new QVBoxLayout(m_noRecord);
    layout->addWidget(text);
    // The page is a plain QWidget, so its resizes are seen through this filter. The resize to 1280
    // x 640 above comes before the filter is installed, which is why viewDidLoad calls layoutParts
    // itself.
    view->installEventFilter(this);
    return view;
}

void PlayerDefaultViewController::viewDidLoad() {
    CocoaBaseViewController::viewDidLoad();
    VyrotvMacMethod::setBackgroundColor(view(), Qt::transparent);
    QColor shade(Qt::black);
    shade.setAlphaF(0.2f);
    VyrotvMacMethod::setBackgroundColor(m_noRecord, shade);
    // This call also makes the strip the delegate of its tiles' masks. Without it no click on a
    // tile reaches the strip, and so none reaches this controller.
    m_playerRecordView->setMaskAttr();
    m_playerRecordView->setDelegate(this);
    m_trashBtn->cell()->setHoverImage(
        ImageRegistry::shared().imageNamed(QString::fromLatin1(kTrashHoverImage)));
    connect(m_trashBtn, &BaseButton::clicked, this, &PlayerDefaultViewController::trashBtnAction);
    // m_back is held as a QWidget; the cast holds because loadView stores a QPushButton there, and
    // it has to change if that control's type does.
    connect(static_cast<QPushButton *>(m_back.data()), &QPushButton::clicked, this,
            &PlayerDefaultViewController::backToLib);
    layoutParts();
    loadPlayRecords();
}

bool PlayerDefaultViewController::eventFilter(QObject *watched, QEvent *event) {
    // The page already has its new size when Qt sends this event, so layoutParts can read it
    // directly. The event is then passed on, not consumed.
    if (watched == view() && event->type() == QEvent::Resize)
        layoutParts();
    return CocoaBaseViewController::eventFilter(watched, event);
}

void PlayerDefaultViewController::layoutParts() {
    QWidget *page = view();
    if (!page || !m_playerRecordView)
        return;
    const QSize tiles = m_playerRecordView->sizeHint();
    // Centres the strip. With a page of 1280 x 640 and tiles of 1020 x 165, the area starts at x =
    // 130 and y = 237, as the division drops the half. The no-record panel takes the same area, so
    // the two swap without a shift.
    const QRect area((page->width() - tiles.width()) / 2, (page->height() - tiles.height()) / 2,
                     tiles.width(), tiles.height());
    m_playerRecordView->setGeometry(area);
    m_noRecord->setGeometry(area);
    // QRect::right() is x + width - 1, hence the + 1 to line up the right edges. In the example
    // above the button lies at x = 1150 - 20 = 1130 and y = 237 - 20 - 12 = 205, leaving a
    // 12-pixel gap above the tiles.
    m_trashBtn->setGeometry(area.right() + 1 - kTrashSize, area.top() - kTrashSize - 12, kTrashSize,
                            kTrashSize);
    m_back->setGeometry(kMargin, kMargin, 60, 24);
}

void PlayerDefaultViewController::loadPlayRecords() {
    refreshLocalRecords();
}

void PlayerDefaultViewController::refreshLocalRecords() {
    // The parts are created together in loadView, so this one pointer stands for all of them: null
    // means that the page is not loaded yet or is already gone.
    if (!m_playerRecordView)
        return;
    VyroTVPlayRecords &store = VyroTVPlayRecords::singleton();
    const int count = store.count();
    // The strip is only hidden here and keeps its previous list; the next refresh that finds
    // records replaces it.
    if (count == 0) {
        m_noRecord->show();
        m_playerRecordView->hide();
        return;
    }
    m_noRecord->hide();
    m_playerRecordView->show();
    // The store keeps the oldest first; the tiles show the newest first.
    const auto newest = store.getObjectsByStartPos(std::max(0, count - kShownRecords), count);
    auto list = std::make_shared<LHSafeMutableArray>();
    // With 7 records the start position is 7 - 4 = 3, and walking backwards puts the last stored
    // record into the first tile. With 2 records the difference is negative and is clamped to 0.
    for (auto it = newest.crbegin(); it != newest.crend(); ++it)
        list->addObject(QVariant::fromValue(ArchivablePtr(*it)));
    m_playerRecordView->setContent(list);
}

void PlayerDefaultViewController::selectVideo(PlayerRecordView *,
                                              const std::shared_ptr<UserPlayRecordVideo> &record) {
    MainWindowAccess::shared()->playVideo(QString::number(qint32(record->videoId().integer())));
}

void PlayerDefaultViewController::clearVideo(PlayerRecordView *,
                                             const std::shared_ptr<UserPlayRecordVideo> &record) {
    VyroTVPlayRecords &store = VyroTVPlayRecords::singleton();
    store.removeRecord(record->key());
    store.save();
    // Reading the store again also lets an older record move up: with 5 stored and one of the four
    // shown deleted, the fifth gets a tile.
    refreshLocalRecords();
}

void PlayerDefaultViewController::trashBtnAction() {
    if (VyroTVPlayRecords::singleton().count() == 0)
        return;
    Alert alert;
    alert.setMessageText(QString::fromUtf8(kAlertMessage));
    alert.setInformativeText(QString::fromUtf8(kAlertInformative));
    // The order of the two buttons matters: the confirm button is added first, so
    // kFirstButtonReturn below means consent. Any other answer leaves the store untouched.
    alert.addButtonWithTitle(QString::fromUtf8(kConfirm));
    alert.addButtonWithTitle(QString::fromUtf8(kCancel));
    alert.setIconName(QString::fromLatin1(kAlertIcon));
    // The modal alert runs while other events are handled, so the page may be deleted before it
    // returns. The store is a singleton and is still cleared in that case; only the refresh
    // depends on the page.
    QPointer<PlayerDefaultViewController> self(this);
    const long answer = alert.runModal();
    if (answer != Alert::kFirstButtonReturn)
        return;
    VyroTVPlayRecords &store = VyroTVPlayRecords::singleton();
    store.clear();
    store.save();
    if (self)
        self->refreshLocalRecords();
}

void PlayerDefaultViewController::backToLib() {
    MainWindowAccess::shared()->showHome();
}
