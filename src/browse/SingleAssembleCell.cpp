/*
 * Shows one entry per row, with its picture under a clickable mask and its texts beside it. The
 * constructor builds the views, initCell gives the mask its look and makes this cell its delegate,
 * and setContent then fills the views from entry 0. A click on the mask returns through
 * clickAction and is reported as column 0. The two status methods ignore their column, as the row
 * has a single entry. Geometry is set in layoutParts alone, reached from awakeFromNib and from
 * each resize.
 */
#include "browse/SingleAssembleCell.h"

#include "browse/AssembleData.h"
#include "browse/ElidedLabel.h"
#include "browse/PosterPictureView.h"

#include "uikit/ImageRegistry.h"

#include <QLabel>
#include <QPainterPath>
#include <QRegion>

namespace {
constexpr qreal kCellCornerRadius = 4;
constexpr int kCellMargin = 10;
constexpr int kPictureWidth = 100;
constexpr int kPictureHeight = 56;
constexpr int kIconSize = 14;

QFont pixelFont(int pixels) {
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

void setTextColor(QLabel *label, const QColor &color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}
} // namespace

SingleAssembleCell::SingleAssembleCell(QWidget *parent)
    : AssembleCell(parent), m_pic(new PosterPictureView(this)),
      m_maskImageView(new MaskImageView(this)), m_name(new ElidedLabel(this)),
      m_desc(new QLabel(this)), m_playIcon(new QLabel(this)) {
    m_pic->setCornerRadius(kCellCornerRadius);
    m_maskImageView->setCursor(Qt::PointingHandCursor);
    m_name->setFont(pixelFont(14));
    m_name->setTextFormat(Qt::PlainText);
    m_desc->setFont(pixelFont(12));
    m_desc->setTextFormat(Qt::PlainText);
    m_desc->setWordWrap(true);
    m_desc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Mouse events pass through the labels to the cell beneath. The cast gives the braced list a
    // single element type, which it needs to compile.
    for (QLabel *label : {static_cast<QLabel *>(m_name), m_desc, m_playIcon})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_playIcon->setPixmap(ImageRegistry::shared().imageNamed(QString::fromLatin1(kPlayingIcon)));
    // Here height() is the class's static 70, which hides QWidget::height(); the widget's actual
    // height needs the qualified call, as in layoutParts.
    resize(280, int(height()));
    setNormalStatus(0);
}

SingleAssembleCell::~SingleAssembleCell() {
    // The mask view is a child, deleted by the QWidget destructor after this class's part is gone,
    // so it must not keep a pointer to this delegate.
    m_maskImageView->setDelegate(nullptr);
}

void SingleAssembleCell::awakeFromNib() {
    layoutParts();
    m_maskImageView->awakeFromNib();
}

void SingleAssembleCell::initCell() {
    QColor mask = orange();
    mask.setAlphaF(0.9f);
    m_maskImageView->setMaskAttr(
        mask, ImageRegistry::shared().imageNamed(QString::fromLatin1(kMaskIcon)), true);
    m_maskImageView->setDelegate(this);
    m_playIcon->hide();
}

void SingleAssembleCell::setContent(const std::shared_ptr<LHSafeMutableArray> &datas, qint64 row,
                                    TapBlock tapBlock) {
    AssembleCell::setContent(datas, row, std::move(tapBlock));
    // Without an entry the placeholder and empty texts replace what a reused cell showed before.
    const auto entry = entryAt(0);
    // An empty picture text loads nothing and keeps the placeholder.
    m_pic->showPicture(ImageRegistry::shared().imageNamed(QString::fromLatin1(kPlaceholder)),
                       entry ? entry->imageUrl() : QString());
    m_name->setText(entry ? entry->videoName() : QString());
    m_desc->setText(entry ? entry->videoDesc() : QString());
}

void SingleAssembleCell::setNormalStatus(qint64) {
    m_playIcon->hide();
    setTextColor(m_name, Qt::white);
    setTextColor(m_desc, midGrey());
}

void SingleAssembleCell::setSelectStatus(qint64) {
    m_playIcon->show();
    setTextColor(m_name, orange());
    setTextColor(m_desc, orange());
}

void SingleAssembleCell::clickAction(MaskImageView *) {
    report(0);
}

void SingleAssembleCell::resizeEvent(QResizeEvent *event) {
    AssembleCell::resizeEvent(event);
    layoutParts();
}

void SingleAssembleCell::layoutParts() {
    // The entry sits in the bottom band of the row's own height; the first row is taller
    // by the space above it.
    const int top = std::max(0, QWidget::height() - int(height()));
    // In a first row 90 high, top is 90 - 70 = 20 and the picture starts at y = 20 + (70 - 56) / 2
    // = 27; in a row of 70 it starts at 7.
    const QRect picture(kCellMargin, top + (int(height()) - kPictureHeight) / 2, kPictureWidth,
                        kPictureHeight);
    m_pic->setGeometry(picture);
    m_maskImageView->setGeometry(picture);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(picture.size())), kCellCornerRadius,
                           kCellCornerRadius);
    // The mask bounds mouse input as well as drawing, so the cut corners take no clicks. Its path
    // starts at (0, 0) because a widget mask uses the widget's own coordinates.
    m_maskImageView->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    // QRect::right() is the last pixel inside, hence the + 1: 109 + 1 + 10 puts the text at 120.
    const int textLeft = picture.right() + 1 + kCellMargin;
    const int textWidth = std::max(0, width() - textLeft - kCellMargin);
    // The name leaves room for the play icon even while that is hidden, so its width stays the
    // same when the status changes. At width 280 it spans 120 to 252 and the icon starts at 256.
    m_name->setGeometry(textLeft, picture.top(), std::max(0, textWidth - kIconSize - 4), 20);
    m_playIcon->setGeometry(width() - kCellMargin - kIconSize, picture.top() + 3, kIconSize,
                            kIconSize);
    m_desc->setGeometry(textLeft, picture.top() + 22, textWidth, kPictureHeight - 22);
}
