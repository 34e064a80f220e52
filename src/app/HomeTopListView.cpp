/*
 * Builds the row of channel buttons and slides an indicator beneath the chosen one. setContent
 * throws the old children away, measures the names, has HomeTopLayout place them and reports the
 * new width. A click moves the indicator and then tells the delegate, while switchItemByIndex only
 * moves it. Button order, the tag property and the position in m_items must agree, since each
 * stands for the same channel.
 */
#include "app/HomeTopListView.h"

#include "app/HomeTopLayout.h"
#include "browse/ChannelData.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "uikit/BaseButton.h"
#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"
#include "uikit/VyrotvMacMethod.h"

#include <QLabel>

#include <cfloat>

HomeTopListView::HomeTopListView(QWidget *parent) : QWidget(parent) {
    m_slideAnimation.setPropertyName("pos");
    m_slideAnimation.setDuration(kSlideMilliseconds);
    m_slideAnimation.setEasingCurve(QEasingCurve::InOutQuad);
}

// Relies on children() keeping creation order, which gives channel order. Raising or lowering a
// button would change that order and break switchItemByIndex.
QList<BaseButton *> HomeTopListView::buttons() const {
    QList<BaseButton *> list;
    for (QObject *child : children())
        if (auto *button = qobject_cast<BaseButton *>(child))
            list.append(button);
    return list;
}

void HomeTopListView::removeSubviews() {
    m_slideAnimation.stop();
    m_slideAnimation.setTargetObject(nullptr);
    // findChildren returns a separate list, so detaching children inside the loop does not disturb
    // it.
    const auto widgets = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : widgets) {
        child->hide();
        // Deletion waits for the event loop, so a button whose click led to this rebuild outlives
        // its own signal. Clearing the parent takes it out of buttons() at once.
        child->deleteLater();
        child->setParent(nullptr);
    }
    m_slideView = nullptr;
}

void HomeTopListView::addSlideView() {
    const QString name = QString::fromLatin1(kSlideImageName);
    const QSize size = ImageRegistry::shared().sizeOfImage(name);
    m_slideView = new QLabel(this);
    m_slideView->setPixmap(ImageRegistry::shared().imageNamed(name));
    m_slideView->setAttribute(Qt::WA_TransparentForMouseEvents);
    DesignGeometry::setFrame(
        m_slideView, QRectF(0, (height() - size.height()) / 2.0, size.width(), size.height()));
    m_slideView->show();
}

void HomeTopListView::setContent(const std::shared_ptr<LHSafeMutableArray> &items) {
    removeSubviews();
    // The indicator is made before the buttons, which puts it beneath them in the stacking order,
    // and its frame is needed for the layout below. The view's height must already be right, as
    // vertical positions derive from it.
    addSlideView();
    m_items = items;

    QFont font;
    font.setPixelSize(kFontSize);
    const QFontMetricsF metrics(font);
    const QRectF slide = DesignGeometry::frame(m_slideView);
    QList<QSizeF> sizes;
    QStringList names;
    const qint64 count = items ? items->count() : 0;
    for (qint64 i = 0; i < count; ++i) {
        const auto channel = items->objectAt<ChannelData>(i);
        // A missing channel still gets an entry with an empty name, so later buttons keep the same
        // index as their channel.
        const QString name = channel ? channel->channelName() : QString();
        names << name;
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, FLT_MAX, slide.height()),
                                                   Qt::AlignLeft | Qt::AlignTop, name);
        // As measured: the layout works in fractions of a point.
        sizes << bounds.size();
    }
    const HomeTopLayout::Result layout = HomeTopLayout::layout(sizes, slide);
    for (qsizetype i = 0; i < layout.buttons.size(); ++i) {
        auto *button = new BaseButton(this);
        button->setFont(font);
        button->setProperty("tag", int(i));
        button->setCursor(Qt::PointingHandCursor);
        button->setAttributedTitle(
            VyrotvMacMethod::attributedStringByTitle(names[i], QColor(51, 51, 51), font));
        button->cell()->setHoverTitle(
            VyrotvMacMethod::attributedStringByTitle(names[i], Qt::black, font));
        DesignGeometry::setFrame(button, layout.buttons[i]);
        button->awakeFromNib();
        connect(button, &BaseButton::singleClicked, this, [this, button] { buttonAction(button); });
        button->show();
    }
    m_widthConstraint = layout.listWidth;
    emit widthConstraintChanged(m_widthConstraint);
}

void HomeTopListView::moveSlideUnder(QWidget *button) {
    if (!m_slideView || !button)
        return;
    const QRectF frame = DesignGeometry::frame(button);
    const QRectF slide = DesignGeometry::frame(m_slideView);
    const qreal x = HomeTopLayout::slideX(frame, slide.width());
    // Frames count y from the bottom, while the animated pos property counts from the top, so the
    // target is flipped first.
    const QPoint target =
        DesignGeometry::flip(QRectF(QPointF(x, slide.y()), slide.size()), height())
            .topLeft()
            .toPoint();
    m_slideAnimation.stop();
    m_slideAnimation.setTargetObject(m_slideView);
    // Starting from the present position lets a second click redirect a running slide without a
    // jump.
    m_slideAnimation.setStartValue(m_slideView->pos());
    m_slideAnimation.setEndValue(target);
    m_slideAnimation.start();
}

void HomeTopListView::buttonAction(BaseButton *button) {
    moveSlideUnder(button);
    if (m_delegate && m_items)
        m_delegate->homeTopListView(this, m_items->objectAtIndex(button->property("tag").toInt()));
}

void HomeTopListView::switchItemByIndex(qint64 index) {
    const auto list = buttons();
    if (index >= 0 && index < list.size())
        moveSlideUnder(list[index]);
}
