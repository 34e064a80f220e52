/*
 * Builds one filter row, a label, an "all" button and a button for each value, and keeps exactly
 * one choice among them. The constructor measures the buttons first, derives the row's height from
 * them and only then places everything. A press comes in through clearOtherButtonChoosed, which
 * records the choice and tells the grid; the grid can then read it with getChooseInfo.
 * restoreChoice sets the same state without telling the grid.
 */
#include "search/LibViewConditionFilterItemView.h"

#include "search/ChooseFilter.h"
#include "search/LibViewFilterItem.h"
#include "search/LibViewFilterList.h"

#include "uikit/DesignGeometry.h"

#include <QLabel>

namespace {
const QRectF kItemLabelFrame(0, -23, 50, 20); // y from the row's top edge
constexpr qreal kAllGap = 8;
constexpr qreal kAllRaise = 2;
constexpr qreal kValuesGap = 15;
} // namespace

LibViewConditionFilterItemView::LibViewConditionFilterItemView(
    const std::shared_ptr<LibViewFilterList> &filterList, QWidget *parent,
    const LibFilterLayout::Measure &measure)
    : QWidget(parent), m_filterList(filterList), m_filterInfo(std::make_shared<ChooseFilter>()) {
    // Used for the names in lineCount. The buttons get `measure` as passed in, since they fall
    // back to the same default themselves.
    const LibFilterLayout::Measure measureText =
        measure ? measure : LibFilterLayout::Measure(&LibFilterLayout::measureText);
    // Without a list the row still stands, with an empty label and just the "all" button.
    if (filterList)
        m_values = filterList->filters().objects<LibViewFilterItem>();
    const auto &values = m_values;
    if (filterList)
        m_filterInfo->setFilterType(filterList->filterType());

    auto *all = new LibViewConditionFilterButton(QString::fromUtf8(kAllText),
                                                 LibViewConditionFilterButton::orange(), Qt::white,
                                                 this, measure);
    all->setIsChoose(true);
    all->setButtonIndex(kChooseAllIndex);
    all->setDelegate(this);
    m_btnArr.append(all);

    QStringList names;
    QList<qreal> widths;
    for (qsizetype i = 0; i < values.size(); ++i) {
        auto *button = new LibViewConditionFilterButton(values[i]->itemName(), Qt::transparent,
                                                        LibViewConditionFilterButton::valueGrey(),
                                                        this, measure);
        // getChooseInfo subtracts kFirstValueIndex again to find the value, so buttons and
        // m_values must stay in the same order.
        button->setButtonIndex(kFirstValueIndex + qint32(i));
        button->setDelegate(this);
        m_btnArr.append(button);
        names << values[i]->itemName();
        widths << button->frameWidth();
    }

    // "全部" and the first value stand at the same x on every row, whatever its height.
    const qreal allX = kItemLabelFrame.x() + kItemLabelFrame.width() + kAllGap;
    // Depends on the width of the "all" button, so that button has to exist before the lines can
    // be counted.
    const qreal valuesX = allX + all->frameWidth() + kValuesGap;
    m_arrCount = qMax(LibFilterLayout::lineCount(names, measureText),
                      LibFilterLayout::buttonLineCount(valuesX, widths));
    const qreal h = getHeight();
    resize(DesignGeometry::toPixels(QRectF(0, 0, LibFilterLayout::kRowWidth, h)).size());

    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(LibFilterLayout::font());
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    m_label->setPalette(palette);
    m_label->setText(getNewFilterName(filterList ? filterList->filterName() : QString()));
    // Hangs the label from the top edge, as y counts from the bottom. Two lines give a height of
    // 57: the label stands at 34, the first buttons at 36, and the second line at 10.
    const QRectF labelFrame(kItemLabelFrame.x(), h + kItemLabelFrame.y(), kItemLabelFrame.width(),
                            kItemLabelFrame.height());
    DesignGeometry::setFrame(m_label, labelFrame);

    const QPointF allOrigin(allX, labelFrame.y() + kAllRaise);
    DesignGeometry::setFrameOrigin(all, allOrigin);
    const QList<QPointF> origins = LibFilterLayout::valueOrigins(valuesX, allOrigin.y(), widths);
    // Slot 0 of m_btnArr holds the "all" button, so value i has its button at i + 1.
    for (qsizetype i = 0; i < origins.size(); ++i)
        DesignGeometry::setFrameOrigin(m_btnArr[i + 1], origins[i]);
}

// Updates and returns the same shared object each time, so a pointer from an earlier call shows
// the new choice too.
std::shared_ptr<ChooseFilter> LibViewConditionFilterItemView::getChooseInfo() {
    if (m_isChooseAll) {
        m_filterInfo->setItemIdStr(QStringLiteral(""));
    } else {
        const qsizetype i = m_chooseButtonIndex - kFirstValueIndex;
        // An index outside the values gives the id 0 instead of reading past the list.
        const qint32 id =
            i >= 0 && i < m_values.size() ? qint32(m_values[i]->itemId().integer()) : 0;
        m_filterInfo->setItemIdStr(QString::number(id));
    }
    return m_filterInfo;
}

// Refuses while the row is disabled or when the index is already the chosen one, and then nothing
// changes.
bool LibViewConditionFilterItemView::clearOtherButtonChoosed(qint32 index) {
    if (!m_isEnable || index == m_chooseButtonIndex)
        return false;
    for (LibViewConditionFilterButton *button : m_btnArr)
        button->setIsChoose(button->buttonIndex() == index);
    // Both fields must be set before the grid is told, because it may read the choice during that
    // call.
    m_isChooseAll = index == kChooseAllIndex;
    m_chooseButtonIndex = index;
    if (LibViewConditionFilterItemViewDelegate *grid = delegate())
        grid->changeFilterCondition();
    return true;
}

// Works on a disabled row too, since m_isEnable is not checked.
void LibViewConditionFilterItemView::restoreChoice(const Choice &choice) {
    m_chooseButtonIndex = choice.buttonIndex;
    m_isChooseAll = choice.all;
    // The `all` flag decides which button is highlighted, whatever index the choice carries.
    const qint32 shown = choice.all ? kChooseAllIndex : choice.buttonIndex;
    for (LibViewConditionFilterButton *button : m_btnArr)
        button->setIsChoose(button->buttonIndex() == shown);
}
