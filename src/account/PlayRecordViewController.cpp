/*
 * Runs the play-history popover: it reads the newest records from the shared store, rebuilds the
 * panel's child views for them, and carries out play, delete and clear-all. create() attaches an
 * unfilled panel, and handlerClick() fills it through renewData() and then handlerRecord(), which
 * draws from m_showPlayRecordArr alone. Deleting and clearing change the store, save it and lay
 * the panel out again, so buttons, labels and loose rows last only until the next layout. A mouse
 * monitor closes the panel on outside clicks unless m_isShowAlert is set.
 */
#include "account/PlayRecordViewController.h"

#include "account/PlayRecordBgView.h"
#include "account/PlayRecordCell.h"
#include "account/VyroTVPlayRecords.h"
#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/NSEventMontor.h"

#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {
const QString kFrameImage = QStringLiteral("PlayRecordFrame.png");
const QString kLineImage = QStringLiteral("PlayRecordLine.png");
const QString kTrashImage = QStringLiteral("SearchTrash.png");
const QString kAlertIcon = QStringLiteral("AlertIcon");
constexpr qreal kBackgroundAlpha = 0.9;

// Takes a view out of the panel and frees it from the event loop: the view (or a row's
// button in it) may be the one whose click got us here.
void discard(QWidget *view) {
    if (!view)
        return;
    view->hide();
    // Detaching takes effect at once while deletion waits for the event loop, so a following
    // search of the panel's children no longer finds this view.
    view->setParent(nullptr);
    view->deleteLater();
}

void discardChildren(QWidget *parent) {
    // findChildren() returns a separate list, so detaching children inside the loop does not
    // disturb it. Only direct children are needed, as deeper ones go with their parents.
    for (QWidget *child : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        discard(child);
}

QLabel *imageView(QWidget *parent, const QPixmap &pixmap, const QRectF &frame) {
    auto *label = new QLabel(parent);
    // The pixmap keeps its own size and sits in the top left corner, so a frame slightly larger
    // than the picture does not stretch it.
    label->setScaledContents(false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setPixmap(pixmap);
    DesignGeometry::setFrame(label, frame);
    return label;
}
} // namespace

// Both objects were created without a parent, so nothing else in Qt's ownership tree frees them.
// deleteLater() also covers destruction while one of them is still on the call stack.
PlayRecordViewController::~PlayRecordViewController() {
    if (m_eventMonitor)
        m_eventMonitor->deleteLater();
    if (m_trashAlert)
        m_trashAlert->deleteLater();
}

PlayRecordViewController *PlayRecordViewController::create() {
    MainWindowAccess *access = MainWindowAccess::shared();
    CocoaBaseViewController *main = access->mainViewController();
    QWidget *button = access->playRecordBtn();
    if (!main || !main->view() || !button)
        return nullptr;
    auto popover = CocoaBaseViewController::create<PlayRecordViewController>();
    // view() has to come before m_btnFrame is read below, because viewDidLoad() is what fills that
    // frame.
    QWidget *view = popover->view();
    QWidget *mainView = main->view();
    view->setParent(mainView);
    // Below the button until the layout gives the panel its size.
    view->move(popover->m_btnFrame.x() - int(PlayRecordLayout::kLeftOfButton),
               popover->m_btnFrame.bottom() + 1 + int(PlayRecordLayout::kBelowButton));
    view->show();
    // The local shared pointer ends with this function, so the returned raw pointer relies on the
    // main controller keeping the popover as its child.
    main->addChildVC(popover);
    return popover.get();
}

QWidget *PlayRecordViewController::mainView() const {
    CocoaBaseViewController *main = MainWindowAccess::shared()->mainViewController();
    return main ? main->view() : nullptr;
}

QWidget *PlayRecordViewController::loadView() {
    auto *view = new PlayRecordBgView;
    view->setObjectName(QStringLiteral("PlayRecordViewController"));
    return view;
}

void PlayRecordViewController::viewDidLoad() {
    CocoaBaseViewController::viewDidLoad();
    m_recordTVC = CocoaBaseViewController::create<PlayRecordTableViewController>();
    QWidget *button = MainWindowAccess::shared()->playRecordBtn();
    QWidget *main = mainView();
    // mapTo() requires the main view to be an ancestor of the button. Without either widget the
    // frame stays a null rectangle.
    if (button && main)
        m_btnFrame = QRect(button->mapTo(main, QPoint(0, 0)), button->size());

    m_eventMonitor = new NSEventMontor;
    // The callback holds a guarded pointer, not a bare this, so a click delivered after the
    // controller is gone does nothing.
    const QPointer<PlayRecordViewController> self(this);
    m_eventMonitor->addMonitor(
        [self](QMouseEvent *, QWidget *window, const QPointF &location) {
            if (self)
                self->handleNoContain(window, location);
        },
        NSEventMontor::LeftMouseDown);

    // A window of its own, not a child of the panel, whose views are replaced at each
    // layout while the alert may be up.
    m_trashAlert = new QMessageBox;
    m_trashAlert->setTextFormat(Qt::PlainText);
    m_trashAlert->setText(QString::fromUtf8(kAlertMessage));
    m_trashAlert->setInformativeText(QString::fromUtf8(kAlertInformative));
    m_trashAlert->addButton(QString::fromUtf8(kAlertConfirm), QMessageBox::AcceptRole);
    m_trashAlert->addButton(QString::fromUtf8(kAlertCancel), QMessageBox::RejectRole);
    m_trashAlert->setIconPixmap(ImageRegistry::shared().imageNamed(kAlertIcon));
    m_isShowAlert = false;
}

// Releases what the panel holds. The monitor and table pointers are nulled on the way, so a
// repeated call skips them; handlerRecord() creates a new table controller if it finds none.
void PlayRecordViewController::didDisappear() {
    CocoaBaseViewController::didDisappear();
    m_cellArr.clear();
    if (m_eventMonitor) {
        // This may run inside the monitor's own callback.
        m_eventMonitor->removeMonitor();
        m_eventMonitor->deleteLater();
        m_eventMonitor = nullptr;
    }
    if (m_recordTVC) {
        // The table is taken out of the panel first, so that discardChildren() below does not also
        // schedule it for deletion after its controller has been released.
        if (QWidget *table = m_recordTVC->isViewLoaded() ? m_recordTVC->view() : nullptr)
            table->setParent(nullptr);
        m_recordTVC.reset();
    }
    if (isViewLoaded())
        discardChildren(view());
    m_showPlayRecordArr.clear();
}

void PlayRecordViewController::close() {
    didDisappear();
    if (QWidget *v = isViewLoaded() ? view() : nullptr) {
        v->hide();
        v->setParent(nullptr);
    }
    // Last on purpose: leaving the parent may drop the final reference to this controller, so no
    // member is touched afterwards.
    removeFromParentVC();
}

void PlayRecordViewController::handleNoContain(QWidget *window, const QPointF &locationInWindow) {
    QWidget *main = mainView();
    if (!main || !isViewLoaded() || !view()->parentWidget())
        return;
    // A click in another window (the clear-all alert, the help or update window) is
    // outside the panel.
    if (const std::optional<QPointF> inMain =
            NSEventMontor::locationInView(main, window, locationInWindow)) {
        const QPoint point = inMain->toPoint();
        // The button's own area counts as inside, so pressing it does not close the panel from
        // here and the button's handler decides what happens.
        if (view()->geometry().contains(point) || m_btnFrame.contains(point))
            return;
    }
    // The alert is a separate window, so clicks on it count as outside. The flag keeps the panel
    // open until the user has answered.
    if (m_isShowAlert)
        return;
    close();
}

void PlayRecordViewController::handlerClick() {
    renewData();
    handlerRecord();
}

// Takes the tail of the store and turns it round. With 25 records, start is 5 and take is 20, so
// positions 5 to 25 are requested and the last stored record comes first. With 3 records, start is
// 0 and all three are taken; an empty store gives 0 and 0.
void PlayRecordViewController::renewData() {
    VyroTVPlayRecords &store = VyroTVPlayRecords::singleton();
    const int count = store.count();
    const int start = count > kShownRecords ? count - kShownRecords : 0;
    const int take = std::min(count, kShownRecords);
    QList<Record> slice = store.getObjectsByStartPos(start, qint64(start) + take);
    std::reverse(slice.begin(), slice.end());
    m_showPlayRecordArr = slice;
}

QList<PlayRecordCell *> PlayRecordViewController::cellArr() const {
    QList<PlayRecordCell *> cells;
    // Rows are deleted by Qt independently of this list, so entries whose cell has gone are left
    // out.
    for (const QPointer<PlayRecordCell> &cell : m_cellArr)
        if (cell)
            cells << cell;
    return cells;
}

// Rebuilds the panel from m_showPlayRecordArr without reading the store; callers must bring the
// list up to date first.
void PlayRecordViewController::handlerRecord() {
    QWidget *panel = view();
    // The table view is reused between layouts, so it is detached before the remaining children
    // are discarded.
    if (m_recordTVC && m_recordTVC->isViewLoaded())
        m_recordTVC->view()->setParent(nullptr);
    m_cellArr.clear();
    discardChildren(panel);
    if (!m_recordTVC)
        m_recordTVC = CocoaBaseViewController::create<PlayRecordTableViewController>();

    const int shown = int(m_showPlayRecordArr.size());
    const QSizeF picture = ImageRegistry::shared().sizeOfImage(kFrameImage);
    const PlayRecordLayout::Layout layout = PlayRecordLayout::forRecords(shown, picture);
    m_layoutKind = layout.kind;
    // The panel takes its size first: its children are placed from its bottom edge.
    panel->resize(layout.panel.toSize());

    // A private copy: a shortened panel resizes it, never the shared picture. It is drawn
    // at 90 % opacity.
    const QImage frame = ImageRegistry::imageDataWithName(kFrameImage);
    // A picture that failed to load falls back to a ratio of 1, which keeps the size calculation
    // below valid.
    const qreal ratio = frame.isNull() ? 1 : frame.devicePixelRatio();
    // The image is sized in device pixels: a 300 by 200 background at ratio 2 needs 600 by 400.
    QImage background((layout.background * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    background.fill(Qt::transparent);
    {
        QPainter painter(&background);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(kBackgroundAlpha);
        painter.drawImage(QRect(QPoint(0, 0), background.size()), frame);
    }
    // Set only after painting. Earlier, the painter would work in logical units and the target
    // rectangle, given in device pixels, would be too large by the ratio.
    background.setDevicePixelRatio(ratio);
    m_bgImageView =
        imageView(panel, QPixmap::fromImage(background), QRectF(QPointF(0, 0), layout.panel));

    const QSizeF line = ImageRegistry::shared().sizeOfImage(kLineImage);
    m_lineImageView = imageView(panel, ImageRegistry::shared().imageNamed(kLineImage),
                                QRectF(PlayRecordLayout::kSeparatorOrigin, line + QSizeF(0, 2)));

    m_clearBtn = new BaseButton(panel);
    m_clearBtn->setTitle(QString::fromUtf8(kClearTitle));
    BaseButton::setButtonColor(m_clearBtn, QColor(102, 102, 102));
    DesignGeometry::setFrame(m_clearBtn, PlayRecordLayout::kClearButtonFrame);
    connect(m_clearBtn, &BaseButton::singleClicked, this,
            &PlayRecordViewController::trashAllRecord);

    const QSizeF trash = ImageRegistry::shared().sizeOfImage(kTrashImage);
    m_trashBtn = new BaseButton(panel);
    m_trashBtn->setImage(ImageRegistry::shared().imageNamed(kTrashImage));
    DesignGeometry::setFrame(m_trashBtn,
                             QRectF(PlayRecordLayout::kTrashButtonOrigin, trash + QSizeF(0, 2)));
    connect(m_trashBtn, &BaseButton::singleClicked, this,
            &PlayRecordViewController::trashAllRecord);

    switch (layout.kind) {
    case PlayRecordLayout::Kind::Empty: {
        m_emptyText = new QLabel(QString::fromUtf8(kNoRecords), panel);
        m_emptyText->setTextFormat(Qt::PlainText);
        QPalette p = m_emptyText->palette();
        p.setColor(QPalette::WindowText, QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1));
        m_emptyText->setPalette(p);
        QFont font = m_emptyText->font();
        font.setPixelSize(12);
        m_emptyText->setFont(font);
        DesignGeometry::setFrame(m_emptyText, PlayRecordLayout::kEmptyTextFrame);
        break;
    }
    case PlayRecordLayout::Kind::Loose:
        for (int i = 0; i < shown; ++i) {
            PlayRecordCell *cell = PlayRecordCell::load();
            // A row that fails to load is skipped but its place stays blank, since origins are
            // looked up by record index. m_cellArr can therefore be shorter than the record list.
            if (!cell)
                continue;
            cell->setParent(panel);
            cell->resize(int(layout.panel.width()), PlayRecordCell::kSize.height());
            cell->setCell(m_showPlayRecordArr.at(i));
            cell->setDelegate(this);
            DesignGeometry::setFrameOrigin(cell, layout.rowOrigins.at(i));
            m_cellArr.append(cell);
        }
        break;
    case PlayRecordLayout::Kind::Table: {
        m_recordTVC->setContent(m_showPlayRecordArr, this);
        QWidget *table = m_recordTVC->view();
        table->setParent(panel);
        DesignGeometry::setFrameOrigin(table, PlayRecordLayout::kTableOrigin);
        table->show();
        // The reused table may still be scrolled from the previous layout; this brings the newest
        // record back into view.
        m_recordTVC->tableView()->scrollToY(0);
        break;
    }
    }
    // Qt does not show children added to an already visible parent by itself, so each new one is
    // shown explicitly.
    for (QWidget *child : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->show();

    // Under the button again, in front of everything in the main view.
    if (QWidget *main = mainView()) {
        // The panel's size differs between layouts, so its position is worked out again each time.
        // m_btnFrame counts from the top, as Qt does, and is flipped with the main view's height
        // to match the bottom-based frames used here.
        const qreal h = main->height();
        const QRectF buttonFrame = DesignGeometry::flip(QRectF(m_btnFrame), h);
        const QRectF frame = PlayRecordLayout::panelFrame(buttonFrame, layout.panel);
        panel->setParent(main);
        DesignGeometry::setFrame(panel, frame);
        panel->show();
        panel->raise();
    }
}

void PlayRecordViewController::trashAllRecord() {
    VyroTVPlayRecords &store = VyroTVPlayRecords::singleton();
    // An empty history has nothing to confirm, so the alert is not raised.
    if (store.count() == 0 || !m_trashAlert)
        return;
    m_isShowAlert = true;
    const QPointer<PlayRecordViewController> self(this);
    // exec() runs a nested event loop in which this controller can be destroyed; self is tested
    // before any member is used again.
    m_trashAlert->exec();
    if (!self)
        return;
    if (m_trashAlert &&
        m_trashAlert->buttonRole(m_trashAlert->clickedButton()) == QMessageBox::AcceptRole) {
        // The list is emptied by hand because handlerRecord() does not consult the store;
        // otherwise the cleared records would be drawn again.
        m_showPlayRecordArr.clear();
        store.clear();
        store.save();
        handlerRecord();
        MainWindowAccess::shared()->refreshLocalRecords();
    }
    m_isShowAlert = false;
}

void PlayRecordViewController::deleteCell(const Record &record) {
    if (!record)
        return;
    VyroTVPlayRecords &store = VyroTVPlayRecords::singleton();
    // The key is read before renewData() replaces the list, which may hold the last reference to
    // this record. Reading the store again also lets an older record move up into the freed place.
    store.removeRecord(record->key());
    store.save();
    renewData();
    handlerRecord();
    MainWindowAccess::shared()->refreshLocalRecords();
}

void PlayRecordViewController::playCell(const Record &record) {
    if (!record)
        return;
    // The id is copied before close(), which empties the record list and may release both the
    // record and this controller. Only the local string is used after that.
    const QString videoId = QString::number(record->videoId().integer());
    close();
    MainWindowAccess::shared()->playVideo(videoId);
}
