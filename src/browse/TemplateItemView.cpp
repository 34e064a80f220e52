/*
 * Builds the poster from child widgets and places them by hand, without a Qt layout. Geometry
 * starts at pictureRect, which is what textAreaHeight leaves of the view, so a variant can shift
 * the whole poster by overriding textInset or textAreaHeight. layoutParts ends in applyDescTitle,
 * because the shortened description depends on the button width it has just set.
 */
#include "browse/TemplateItemView.h"

#include "browse/ElidedLabel.h"
#include "browse/PosterPictureView.h"
#include "uikit/BaseButton.h"
#include "uikit/MaskImageView.h"
#include "uikit/VyrotvMacMethod.h"

#include <QPainterPath>
#include <QRegion>

namespace {

const QColor kTextGrey(51, 51, 51);

QFont itemPixelFont(int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

TemplateItemView::TemplateItemView(QWidget *parent) : QWidget(parent) {
    m_pic = new PosterPictureView(this);
    m_pic->setCornerRadius(kCornerRadius);
    m_icon = new PosterPictureView(this);
    m_maskImageView = new MaskImageView(this);
    m_maskImageView->setCursor(Qt::PointingHandCursor);
    m_tagText = new ElidedLabel(this);
    // Mouse events over the tag go to the widget below it, so the text does not block the hover
    // mask.
    m_tagText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tagText->hide();
    m_name = new ElidedLabel(this);
    m_name->setFont(itemPixelFont(14, QFont::Medium));
    m_name->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::WindowText, kTextGrey);
    m_name->setPalette(palette);
    m_descBtn = new BaseButton(this);
    m_descBtn->setFont(itemPixelFont(12));
    m_descBtn->awakeFromNib();
    // The badge lies over the picture but lets clicks reach the mask under it.
    m_icon->raise();
    m_tagText->raise();
}

TemplateItemView::~TemplateItemView() = default;

void TemplateItemView::awakeFromNib() {
    layoutParts();
}

// The text area changes by 20 pixels here, so the picture has to be laid out again as well.
void TemplateItemView::setShowsDescription(bool shows) {
    m_showsDescription = shows;
    m_descBtn->setVisible(shows);
    layoutParts();
}

// With a description and no inset this is 6 + 22 + 20 = 48, without one 28; an inset of 10 adds 20
// to either.
int TemplateItemView::textAreaHeight() const {
    return 6 + kNameHeight + (m_showsDescription ? kDescHeight + 2 : 0) + 2 * textInset();
}

// A view lower than its text area gets an empty picture, not one of negative height.
QRect TemplateItemView::pictureRect() const {
    return QRect(0, 0, width(), std::max(0, height() - textAreaHeight()));
}

void TemplateItemView::layoutParts() {
    const QRect picture = pictureRect();
    m_pic->setGeometry(picture);
    m_maskImageView->setGeometry(picture);
    // The hover mask has the picture's rounded corners.
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(picture.size())), kCornerRadius,
                           kCornerRadius);
    // A widget mask limits mouse input as well as painting, so the cut corners take no clicks.
    m_maskImageView->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    m_icon->setGeometry(picture.right() + 1 - kBadgeWidth, picture.top(), kBadgeWidth,
                        kBadgeHeight);
    m_tagText->setGeometry(picture.left() + 6, picture.bottom() - 20, picture.width() - 12, 18);
    const int inset = textInset();
    // QRect::bottom() is the last row inside, hence the + 1. In a view 150 high with a description
    // and no inset, the picture ends at row 101, the name starts at 108 and the description at
    // 132, ending flush with the view.
    int y = picture.bottom() + 1 + 6 + inset;
    m_name->setGeometry(inset, y, width() - 2 * inset, kNameHeight);
    y += kNameHeight + 2;
    m_descBtn->setGeometry(inset, y, width() - 2 * inset, kDescHeight);
    applyDescTitle();
}

void TemplateItemView::setDescTitle(const QString &text, Qt::Alignment alignment) {
    m_descText = text;
    m_descAlignment = alignment;
    // The title lines up with the text under it.
    m_name->setAlignment((alignment & Qt::AlignLeft ? Qt::AlignLeft : Qt::AlignHCenter) |
                         Qt::AlignVCenter);
    applyDescTitle();
}

// Shortening starts from the full m_descText each time, so a wider button gets its words back.
void TemplateItemView::applyDescTitle() {
    const QFont font = m_descBtn->font();
    const QString shown =
        QFontMetrics(font).elidedText(m_descText, Qt::ElideRight, std::max(0, m_descBtn->width()));
    const bool left = m_descAlignment & Qt::AlignLeft;
    const auto build = [&](const QColor &color) {
        return left ? VyrotvMacMethod::leftAlignAttrStrByTitle(shown, color, font)
                    : VyrotvMacMethod::attributedStringByTitle(shown, color, font);
    };
    m_descBtn->setAttributedTitle(build(kTextGrey));
    m_descBtn->cell()->setHoverTitle(build(Qt::black));
    // The tooltip appears only when the title was cut.
    m_descBtn->setToolTip(shown == m_descText ? QString()
                                              : VyrotvMacMethod::plainToolTip(m_descText));
    m_descBtn->update();
}

void TemplateItemView::resizeEvent(QResizeEvent *) {
    layoutParts();
}
