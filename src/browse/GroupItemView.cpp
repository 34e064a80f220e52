/*
 * Builds a group from child widgets, collects its headline slots from among those children and
 * places everything by hand on each resize. setContent keeps the headline list, so that a later
 * click on a slot can be turned back into the entry at the same index and passed to the delegate.
 * The order of m_swichArr ties these steps together: slot i shows headline i, stands i-th from the
 * top and reports entry i.
 */
#include "browse/GroupItemView.h"

#include "browse/ElidedLabel.h"
#include "browse/PosterPictureView.h"
#include "browse/TemplateData.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "uikit/MaskImageView.h"

#include <QPainterPath>

namespace {

constexpr int kSideBySidePictureWidth = 250;
constexpr int kSideBySidePictureHeight = 140;
// A stacked group's picture is 16:9 of its width; the panel under it holds two lines.
constexpr int kStackedPanelHeight = 62;
constexpr int kTextInset = 12;
constexpr int kSlotGap = 1;

// A plain child widget leaves its background unpainted unless autoFillBackground is on; without it
// the palette colour would not show.
void fill(QWidget *view, const QColor &color) {
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, color);
    view->setPalette(palette);
}

ElidedLabel *whiteLabel(QWidget *parent, int pixels, QFont::Weight weight, int alpha) {
    auto *label = new ElidedLabel(parent);
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, alpha));
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

GroupItemView::GroupItemView(Arrangement arrangement, int headlineSlots, QWidget *parent)
    : QWidget(parent), m_arrangement(arrangement) {
    // In drawing order; the headline slots come last, so the last of them is the group's
    // last view.
    m_leftPanel = new QWidget(this);
    m_rightPanel = new QWidget(this);
    m_pic = new PosterPictureView(this);
    m_maskImageView = new MaskImageView(this);
    m_maskImageView->setCursor(Qt::PointingHandCursor);
    m_icon = new PosterPictureView(this);
    m_name = whiteLabel(this, 16, QFont::Medium, 255);
    m_desc = whiteLabel(this, 12, QFont::Normal, 200);
    for (int i = 0; i < headlineSlots; ++i)
        (new GroupSwichView(this))->awakeFromNib();
    // Must follow the loop above, since it finds the slots by searching the children that exist by
    // now.
    awakeFromNib();
}

// The slots are child widgets, which QWidget deletes only after this destructor has run and the
// members are gone. Clearing their delegate first keeps a dying slot from calling into a group
// that no longer exists.
GroupItemView::~GroupItemView() {
    for (GroupSwichView *slot : std::as_const(m_swichArr))
        slot->setDelegate(nullptr);
}

void GroupItemView::awakeFromNib() {
    setPanelColor(Qt::black);
    fill(m_rightPanel, panelColor());
    // Emptying the list first lets a repeated call collect the slots again without listing them
    // twice.
    m_swichArr.clear();
    for (QObject *child : children())
        if (auto *slot = qobject_cast<GroupSwichView *>(child)) {
            slot->setDelegate(this);
            m_swichArr << slot;
        }
}

void GroupItemView::setPanelColor(const QColor &color) {
    fill(m_leftPanel, color);
}

QColor GroupItemView::panelColorShown() const {
    return m_leftPanel->palette().color(QPalette::Window);
}

void GroupItemView::setContent(const std::shared_ptr<LHSafeMutableArray> &headlines) {
    m_datas = headlines;
    // A null list counts as empty and hides every slot. With three slots and two headlines, slots
    // 0 and 1 show and slot 2 hides; headlines beyond the last slot stay in m_datas but are not
    // shown.
    const qint64 n = headlines ? headlines->count() : 0;
    for (int i = 0; i < m_swichArr.size(); ++i) {
        GroupSwichView *slot = m_swichArr[i];
        if (i >= n) {
            slot->hide();
            continue;
        }
        const auto headline = headlines->objectAt<TemplateData>(i);
        // An entry that yields no TemplateData leaves its slot visible with an empty title, so the
        // slots after it keep matching their indexes.
        slot->title()->setText(headline ? headline->name() : QString());
        slot->show();
    }
}

void GroupItemView::clickAction(GroupSwichView *slot) {
    const qsizetype index = m_swichArr.indexOf(slot);
    // Without a list, or for a slot that is not in m_swichArr (index -1), the delegate is still
    // called, with an invalid QVariant.
    const QVariant headline = m_datas && index >= 0 ? m_datas->objectAtIndex(index) : QVariant();
    if (m_delegate)
        m_delegate->groupItemView(this, headline);
}

void GroupItemView::resizeEvent(QResizeEvent *) {
    layoutParts();
}

void GroupItemView::layoutParts() {
    QRect picture, panel, headlines;
    if (m_arrangement == Arrangement::SideBySide) {
        picture = QRect(0, 0, kSideBySidePictureWidth, kSideBySidePictureHeight);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: a picture 140 high
        // ends at 139 and the panel starts at 140. At a group height of 230 the panel gets the
        // remaining 90.
        panel = QRect(0, picture.bottom() + 1, picture.width(), height() - picture.height());
        headlines = QRect(picture.right() + 1, 0, width() - picture.width(), height());
    } else {
        // At a width of 320 the picture is 180 high, the panel covers 180 to 241, and the
        // headlines start at 242 and take what is left.
        picture = QRect(0, 0, width(), width() * 9 / 16);
        panel = QRect(0, picture.bottom() + 1, width(), kStackedPanelHeight);
        headlines = QRect(0, panel.bottom() + 1, width(), height() - panel.bottom() - 1);
    }
    m_pic->setGeometry(picture);
    m_maskImageView->setGeometry(picture);
    m_icon->setGeometry(picture.right() + 1 - 44, picture.top(), 44, 22);
    m_leftPanel->setGeometry(panel);
    m_rightPanel->setGeometry(headlines);
    const int lineWidth = panel.width() - 2 * kTextInset;
    // 40 is the sum of the two line heights, 22 and 18, so the pair is centred in the panel: 11
    // pixels from the top of one 62 high.
    const int textTop = panel.top() + (panel.height() - 40) / 2;
    m_name->setGeometry(panel.left() + kTextInset, textTop, lineWidth, 22);
    m_desc->setGeometry(panel.left() + kTextInset, textTop + 22, lineWidth, 18);

    // Slots one under the other, a hairline of the panel between them.
    const int count = int(m_swichArr.size());
    if (count > 0) {
        // The height stays fractional and only the edges are rounded, so rounding errors do not
        // add up. Three slots in 100 pixels get 32.67 each, which gives 0 to 33, 34 to 66 and 67
        // to 100. Hidden slots count too, so the visible ones do not grow into their space.
        const double slotHeight = (headlines.height() - kSlotGap * (count - 1)) / double(count);
        for (int i = 0; i < count; ++i) {
            const int top = headlines.top() + int(i * (slotHeight + kSlotGap) + 0.5);
            const int bottom =
                headlines.top() + int(i * (slotHeight + kSlotGap) + slotHeight + 0.5);
            m_swichArr[i]->setGeometry(headlines.left(), top, headlines.width(), bottom - top);
        }
    }

    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    // The mask clips the children to the rounded corners as well. It is in widget coordinates, so
    // it has to be rebuilt for each new size.
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}
