/*
 * Shows play records in a row of tiles that are built once and then filled or hidden. setContent
 * puts record i into tile i, and a click travels the other way: the mask passes itself, recordOf
 * finds the tile around it and returns the record at that index for the delegate. setMaskAttr has
 * to be called once before clicks arrive, since it connects the masks to this widget.
 */
#include "player/PlayerRecordView.h"

#include "account/UserPlayRecordVideo.h"
#include "browse/ElidedLabel.h"
#include "browse/PosterPictureView.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "uikit/ImageRegistry.h"

namespace {
constexpr qreal kTileCornerRadius = 4;
}

PlayerRecordView::PlayerRecordView(QWidget *parent) : QWidget(parent) {
    QFont font;
    font.setPixelSize(14);
    for (int i = 0; i < kTileCount; ++i) {
        Tile tile;
        tile.view = new QWidget(this);
        // The tiles start at x = 0, 260, 520 and 780, so the last ends at 1020, the width that
        // sizeHint gives.
        tile.view->setGeometry(i * (kPictureWidth + kGap), 0, kPictureWidth,
                               kPictureHeight + kNameHeight);
        tile.pic = new PosterPictureView(tile.view);
        tile.pic->setCornerRadius(kTileCornerRadius);
        tile.pic->setGeometry(0, 0, kPictureWidth, kPictureHeight);
        // Created after the picture and with the same geometry, so it lies on top and receives the
        // mouse. The title below is not covered, so a click there does not count as a pick.
        tile.maskImageView = new MaskImageView(tile.view);
        tile.maskImageView->setGeometry(0, 0, kPictureWidth, kPictureHeight);
        tile.maskImageView->setCursor(Qt::PointingHandCursor);
        tile.maskImageView->awakeFromNib();
        auto *name = new ElidedLabel(tile.view);
        // Titles come from the records; plain text keeps QLabel from reading markup in them as
        // formatting.
        name->setTextFormat(Qt::PlainText);
        name->setFont(font);
        name->setAlignment(Qt::AlignCenter);
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, QColor(204, 204, 204));
        name->setPalette(palette);
        name->setGeometry(0, kPictureHeight, kPictureWidth, kNameHeight);
        tile.name = name;
        m_tiles << tile;
    }
    resize(sizeHint());
}

// The masks are child widgets and are destroyed by the QWidget base only after this object's own
// members, so they must not be able to call back by then.
PlayerRecordView::~PlayerRecordView() {
    for (const Tile &tile : std::as_const(m_tiles))
        tile.maskImageView->setDelegate(nullptr);
}

QSize PlayerRecordView::sizeHint() const {
    return QSize(kTileCount * kPictureWidth + (kTileCount - 1) * kGap,
                 kPictureHeight + kNameHeight);
}

void PlayerRecordView::setMaskAttr() {
    QColor orange(248, 142, 27);
    orange.setAlphaF(0.9f);
    const QPixmap icon = ImageRegistry::shared().imageNamed(QString::fromLatin1(kPlayIcon));
    for (const Tile &tile : std::as_const(m_tiles)) {
        tile.maskImageView->setMaskAttr(orange, icon, false);
        tile.maskImageView->setDelegate(this);
    }
}

void PlayerRecordView::setContent(const std::shared_ptr<LHSafeMutableArray> &records) {
    // The list is shared, not copied. Clicks are looked up in it later, so if its order changes,
    // setContent must run again or a tile would act on a record other than the one it shows.
    m_datas = records;
    const qint64 count = records ? records->count() : 0;
    const QPixmap placeholder =
        ImageRegistry::shared().imageNamed(QString::fromLatin1(kPlaceholder));
    for (int i = 0; i < m_tiles.size(); ++i) {
        const Tile &tile = m_tiles[i];
        // A null list counts as 0 records, and a null entry hides its tile without moving the
        // later ones up.
        const auto record = i < count ? records->objectAt<UserPlayRecordVideo>(i) : nullptr;
        if (!record) {
            tile.view->hide();
            continue;
        }
        tile.pic->showPicture(placeholder, record->image());
        tile.name->setText(record->title());
        tile.view->show();
    }
}

std::shared_ptr<UserPlayRecordVideo> PlayerRecordView::recordOf(const QWidget *view) const {
    const QWidget *tileView = view ? view->parentWidget() : nullptr;
    // Depends on the mask being a direct child of the tile's view. The mask of the third tile
    // matches at i = 2 and gives record 2. A null view matches no tile and gives null.
    for (int i = 0; i < m_tiles.size(); ++i)
        if (m_tiles[i].view == tileView)
            return m_datas ? m_datas->objectAt<UserPlayRecordVideo>(i) : nullptr;
    return nullptr;
}

void PlayerRecordView::clickAction(MaskImageView *view) {
    const auto record = recordOf(view);
    if (PlayerRecordViewDelegate *delegate = m_delegate.get(); delegate && record)
        delegate->selectVideo(this, record);
}

void PlayerRecordView::closeAction(MaskImageView *view) {
    // The local pointer keeps the record alive while the delegate works, even if it answers the
    // deletion by calling setContent with a new list.
    const auto record = recordOf(view);
    if (PlayerRecordViewDelegate *delegate = m_delegate.get(); delegate && record)
        delegate->clearVideo(this, record);
}
