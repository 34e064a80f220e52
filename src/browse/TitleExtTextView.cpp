/*
 * Shows links as texts in one row and reports a click with the link it belongs to. The constructor
 * creates slots and separators as alternating children, and awakeFromNib sorts them by class into
 * two lists, so slot i stands for link i and separator j follows slot j. setContent fills,
 * measures and shows or hides them, then layoutParts places whatever is not hidden. A click comes
 * back through itemClickAction, which finds the link in m_datas by the slot's index.
 */
#include "browse/TitleExtTextView.h"

#include "browse/TextMeasurer.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "browse/TemplateData.h"

#include <QLabel>

#include <cmath>

TitleExtTextView::TitleExtTextView(QWidget *parent) : QWidget(parent) {
    QFont font;
    font.setPixelSize(14);
    // Slot, separator, slot, ... as the strip was laid out.
    for (int i = 0; i < kSlotCount; ++i) {
        if (i > 0) {
            auto *separator = new QWidget(this);
            separator->hide();
        }
        auto *slot = new TitleItemView(this);
        slot->name()->setFont(font);
        slot->name()->setWordWrap(false);
        slot->setHeightConstraint(kSlotHeight);
        slot->hide();
    }
    awakeFromNib();
}

// The slots are child widgets, deleted by the QWidget destructor after this one has finished, so
// they must not keep a pointer to a delegate that is already gone.
TitleExtTextView::~TitleExtTextView() {
    for (TitleItemView *slot : std::as_const(m_textArr))
        slot->setDelegate(nullptr);
}

void TitleExtTextView::awakeFromNib() {
    // Emptied first, so a second call does not list a view twice.
    m_textArr.clear();
    m_spaceArr.clear();
    for (QObject *child : children()) {
        auto *view = qobject_cast<QWidget *>(child);
        if (!view)
            continue;
        if (auto *slot = qobject_cast<TitleItemView *>(view)) {
            slot->setDelegate(this);
            m_textArr << slot;
        } else {
            // A bare QWidget shows its Window colour through auto-fill; without it the line would
            // be invisible.
            view->setAutoFillBackground(true);
            QPalette palette = view->palette();
            palette.setColor(QPalette::Window, separatorColor());
            view->setPalette(palette);
            m_spaceArr << view;
        }
    }
}

void TitleExtTextView::setContent(const std::shared_ptr<LHSafeMutableArray> &links) {
    m_datas = links;
    const qint64 n = links ? links->count() : 0;
    for (int i = 0; i < m_textArr.size(); ++i) {
        TitleItemView *slot = m_textArr[i];
        if (i >= n) {
            slot->hide();
            continue;
        }
        const auto link = links->objectAt<TemplateData>(i);
        const QString name = link ? link->name() : QString();
        const qreal measured =
            TextMeasurer::width(name, slot->name()->font(), slot->heightConstraint());
        slot->name()->setText(name);
        slot->setWidthConstraint(slotWidth(measured));
        slot->updateTrackingArea(
            QRect(0, 0, int(std::ceil(slot->widthConstraint())), int(slot->heightConstraint())));
        slot->show();
    }
    // With three links separators 0 and 1 show and 2 stays hidden, as 2 + 1 < 3 fails.
    for (int j = 0; j < m_spaceArr.size(); ++j)
        m_spaceArr[j]->setVisible(separatorShown(j, n));
    layoutParts();
}

void TitleExtTextView::itemClickAction(TitleItemView *slot) {
    // A slot that is not in the list gives -1, and the delegate then gets an invalid QVariant.
    const qsizetype index = m_textArr.indexOf(slot);
    const QVariant link = m_datas && index >= 0 ? m_datas->objectAtIndex(index) : QVariant();
    if (m_delegate)
        m_delegate->titleExtTextView(this, link);
}

// QRect::right() is x + width - 1, hence the + 1 below; the result is 0 when nothing is shown.
int TitleExtTextView::contentWidth() const {
    int right = 0;
    for (QObject *child : children())
        if (auto *view = qobject_cast<QWidget *>(child); view && !view->isHidden())
            right = std::max(right, view->geometry().right() + 1);
    return right;
}

void TitleExtTextView::layoutParts() {
    // Shown views one after the other, a gap on each side of a separator.
    int x = 0;
    for (QObject *child : children()) {
        auto *view = qobject_cast<QWidget *>(child);
        if (!view || view->isHidden())
            continue;
        if (auto *slot = qobject_cast<TitleItemView *>(view)) {
            const int w = int(std::ceil(slot->widthConstraint()));
            const int h = int(std::ceil(slot->heightConstraint()));
            slot->setGeometry(x, (height() - h) / 2, w, h);
            x += w;
        } else {
            // After a first slot of 31.2, rounded up to 32, the separator stands at 44 and the
            // next slot starts at 57.
            x += kSeparatorGap;
            view->setGeometry(x, (height() - kSeparatorHeight) / 2, 1, kSeparatorHeight);
            x += 1 + kSeparatorGap;
        }
    }
}

void TitleExtTextView::resizeEvent(QResizeEvent *) {
    layoutParts();
}
