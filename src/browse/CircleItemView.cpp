/*
 * Stacks a round picture, a click area of the same size and a name button, and fits them to the
 * widget's size.
 */
#include "browse/CircleItemView.h"

#include "browse/PosterPictureView.h"
#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"

CircleItemView::CircleItemView(QWidget *parent) : QWidget(parent) {
    m_pic = new PosterPictureView(this);
    m_pic->setCircle(true);
    m_circleButton = new BaseButton(this);
    m_circleButton->awakeFromNib();
    m_circleButton->cell()->setHoverImage(
        ImageRegistry::shared().imageNamed(QString::fromLatin1(kHoverImageName)));
    m_circleButton->setCursor(Qt::PointingHandCursor);
    m_nameBtn = new BaseButton(this);
    QFont font;
    font.setPixelSize(13);
    m_nameBtn->setFont(font);
    m_nameBtn->awakeFromNib();
}

void CircleItemView::resizeEvent(QResizeEvent *) {
    // At 100 x 143 the height leaves 143 - 22 - 6 = 115, so the width decides: diameter 100. A
    // widget too low gives 0, not a negative size.
    const int diameter = std::max(0, std::min(width(), height() - kNameHeight - 6));
    const QRect circle((width() - diameter) / 2, 0, diameter, diameter);
    m_pic->setGeometry(circle);
    m_circleButton->setGeometry(circle);
    // QRect::bottom() is the last row inside, 99 here, so the name starts at 99 + 1 + 6 = 106.
    m_nameBtn->setGeometry(0, circle.bottom() + 1 + 6, width(), kNameHeight);
}
