/*
 * Fills, lays out and handles clicks for a row of posters, while the subclass supplies the item
 * views, the role of each and their frames. The index holds it together: view i takes item i and
 * frame i, and a click finds its index by looking up the view that owns the clicked control. The
 * views must be added before initCell runs, because it connects the clicks of those it finds.
 */
#include "browse/PosterGridCell.h"

#include "browse/DescItemView.h"
#include "browse/PosterItem.h"
#include "browse/PosterPictureView.h"
#include "browse/TemplateItemBackView.h"
#include "browse/TemplateItemView.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"

#include <QLabel>

#include <cmath>

PosterGridCell::PosterGridCell(QWidget *parent) : TemplateCell(parent) {}

QRect PosterGridCell::contentRect(const QSize &size) {
    // A row 1400 wide gets the full 1040, starting at 180; a row 600 wide gets 552, starting at
    // 24. Rows of 48 or less end at width 0 instead of a negative one.
    const int width = std::max(0, std::min(kContentMaxWidth, size.width() - 2 * kSideMargin));
    return QRect((size.width() - width) / 2, kVerticalPadding, width,
                 std::max(0, size.height() - 2 * kVerticalPadding));
}

QList<QRect> PosterGridCell::columns(const QRect &area, int count) {
    QList<QRect> frames;
    if (count <= 0)
        return frames;
    // Edges are rounded, not widths, so the columns fill the area exactly. Three columns in 1040
    // are 333.33 wide and run from 0 to 333, 353 to 687 and 707 to 1040, with both gaps still 20.
    const double width = (area.width() - kGap * (count - 1)) / double(count);
    for (int i = 0; i < count; ++i) {
        const int left = area.left() + int(i * (width + kGap) + 0.5);
        const int right = area.left() + int(i * (width + kGap) + width + 0.5);
        frames.append(QRect(left, area.top(), right - left, area.height()));
    }
    return frames;
}

// Calls roleFor, which is pure virtual here, so this work cannot be done in the constructor,
// before the subclass part exists.
void PosterGridCell::initCell() {
    m_buttonActive = QList<bool>(m_itemViews.size(), false);
    for (int i = 0; i < m_itemViews.size(); ++i) {
        TemplateItemView *view = m_itemViews[i];
        const Role role = roleFor(view, i);
        const bool plain = role.mask == Mask::Plain;
        view->maskImageView()->setMaskAttr(plain ? QColor() : maskOrange(),
                                           ImageRegistry::shared().imageNamed(QString::fromLatin1(
                                               plain ? kPlayIconBig : kPlayIcon)),
                                           true);
        view->maskImageView()->setDelegate(this);
        BaseButton *button = view->descBtn();
        connect(button, &BaseButton::singleClicked, this,
                [this, button] { descBtnAction(button); });
        // Read only at this point, so setTakesDescriptionClicks has to be called before initCell
        // for the description's clicks to arrive.
        if (m_takesDescriptionClicks)
            if (auto *desc = qobject_cast<DescItemView *>(view))
                desc->multiDesc()->setDelegate(this);
    }
}

void PosterGridCell::setContent(const std::shared_ptr<LHSafeMutableArray> &datas,
                                TapBlock tapBlock) {
    TemplateCell::setContent(datas, std::move(tapBlock));
    // A null list counts as empty, so all the views are hidden.
    const qint64 count = datas ? datas->count() : 0;
    for (int i = 0; i < m_itemViews.size(); ++i) {
        TemplateItemView *view = m_itemViews[i];
        if (i < count) {
            fill(view, i, datas->objectAtIndex(i));
        } else {
            // A hidden view must not receive a picture meant for its earlier item.
            view->pic()->cancelWebImageLoad();
            view->icon()->cancelWebImageLoad();
            view->hide();
        }
    }
}

void PosterGridCell::fill(TemplateItemView *view, int index, const QVariant &element) {
    const Role role = roleFor(view, index);
    // An element that gives no item still shows its view, with the placeholder and empty texts.
    const auto item = PosterItem::fromVariant(element);
    const QString name = item ? item->name() : QString();
    const QString desc = item ? item->desc() : QString();

    view->pic()->showPicture(ImageRegistry::shared().imageNamed(role.placeholder),
                             item ? item->picUrl() : QString());
    view->icon()->showPicture(QPixmap(), item ? item->icon() : QString());

    view->name()->setText(role.field == Field::Name ? name : desc);

    // Keeps the index below in range if views were added after initCell or initCell has not run
    // yet. All flags start again as false.
    if (m_buttonActive.size() != m_itemViews.size())
        m_buttonActive = QList<bool>(m_itemViews.size(), false);
    // A button whose role is Untouched keeps its text and its flag, which initCell set to false,
    // so descBtnAction ignores its clicks.
    if (role.button != Button::Untouched) {
        const bool carriesName =
            role.button == Button::NameCentred || role.button == Button::NameLeft;
        const QString text = carriesName ? name : desc;
        const bool left = role.button == Button::DescLeft || role.button == Button::NameLeft;
        view->descBtn()->setProperty("tag", index);
        view->setDescTitle(text, left ? Qt::AlignLeft : Qt::AlignHCenter);
        // An empty text makes the button inactive and gives it the plain arrow, so it neither
        // looks clickable nor reports anything.
        m_buttonActive[index] = !text.isEmpty();
        view->descBtn()->setCursor(text.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
    if (auto *descView = qobject_cast<DescItemView *>(view); descView && m_takesDescriptionClicks)
        descView->setMultiDescByStr(desc);
    view->show();
}

// Compares with the item views themselves, so the click handlers pass the control's parent. A
// control nested any deeper would give -1.
int PosterGridCell::indexOfItemView(const QWidget *view) const {
    for (int i = 0; i < m_itemViews.size(); ++i)
        if (m_itemViews[i] == view)
            return i;
    return -1;
}

void PosterGridCell::clickAction(MaskImageView *maskView) {
    const int index = maskView ? indexOfItemView(maskView->parentWidget()) : -1;
    tap(itemAt(index));
}

void PosterGridCell::descBtnAction(BaseButton *button) {
    const int index = button ? indexOfItemView(button->parentWidget()) : -1;
    // The flag is checked here because a button without text stays enabled and can still send
    // clicks.
    if (index < 0 || index >= m_buttonActive.size() || !m_buttonActive[index])
        return;
    button->mouseExited();
    tap(itemAt(button->property("tag").toInt()));
}

void PosterGridCell::itemClickAction(TitleItemView *view) {
    const int index = view ? indexOfItemView(view->parentWidget()) : -1;
    tap(itemAt(index));
}

void PosterGridCell::setContentHeight(double height) {
    if (height == m_contentHeight)
        return;
    m_contentHeight = height;
    // Reuses the layout code without a real event. The call is virtual, so an override in a
    // subclass must cope with a null event too.
    resizeEvent(nullptr);
}

void PosterGridCell::resizeEvent(QResizeEvent *) {
    // A content height of 0 or less means the widget's own height; otherwise it is rounded, so
    // 200.6 lays out as 201.
    const QSize layoutSize(width(), m_contentHeight > 0 ? int(std::lround(m_contentHeight))
                                                        : QWidget::height());
    const QList<QRect> frames = itemFrames(layoutSize);
    // Stops at the shorter list: a view without a frame keeps the geometry it had.
    for (int i = 0; i < m_itemViews.size() && i < frames.size(); ++i)
        m_itemViews[i]->setGeometry(frames[i]);
}
