// One filter row of the catalogue grid: the kind's label, an "全部" (all) button and one
// button per value. Exactly one button is chosen; choosing another one while the row is
// enabled tells the delegate, which queries again.
#pragma once

#include "search/LibFilterLayout.h"
#include "search/LibViewConditionFilterButton.h"

#include "uikit/WeakDelegate.h"

#include <QList>
#include <QWidget>

#include <memory>

class ChooseFilter;
class LibViewFilterItem;
class LibViewFilterList;
class QLabel;

class LibViewConditionFilterItemViewDelegate {
public:
    virtual ~LibViewConditionFilterItemViewDelegate() = default;
    virtual void changeFilterCondition() = 0;
};

class LibViewConditionFilterItemView : public QWidget, public LibViewConditionFilterButtonDelegate {
    Q_OBJECT
public:
    static constexpr qint32 kChooseAllIndex = 9999;
    static constexpr qint32 kFirstValueIndex = 10000;
    static constexpr const char *kAllText = "全部";

    // A built row for the kind, measuring its texts with `measure` (the font by default).
    explicit LibViewConditionFilterItemView(const std::shared_ptr<LibViewFilterList> &filterList,
                                            QWidget *parent = nullptr,
                                            const LibFilterLayout::Measure &measure = {});

    // Lines × 26 + 5.
    qreal getHeight() const { return LibFilterLayout::rowHeight(m_arrCount); }
    // The row's choice: an empty id while "全部" is chosen, else the chosen value's id.
    std::shared_ptr<ChooseFilter> getChooseInfo();
    static QString getNewFilterName(const QString &name) {
        return LibFilterLayout::filterName(name);
    }

    bool clearOtherButtonChoosed(qint32 index) override;

    // What the row has chosen. A choice given back to restoreChoice shows again, and the
    // delegate is not told (the grid takes back a choice whose query failed).
    struct Choice {
        qint32 buttonIndex = 0;
        bool all = true;
        bool operator==(const Choice &) const = default;
    };
    Choice choice() const { return {m_chooseButtonIndex, m_isChooseAll}; }
    void restoreChoice(const Choice &choice);

    LibViewConditionFilterItemViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(LibViewConditionFilterItemViewDelegate *delegate) { m_delegate = delegate; }
    bool isEnable() const { return m_isEnable; }
    void setEnable(bool enable) { m_isEnable = enable; }
    bool isChooseAll() const { return m_isChooseAll; }
    void setIsChooseAll(bool chooseAll) { m_isChooseAll = chooseAll; }
    // Nothing: a row is built anew for every first answer.
    void reset() {}

    std::shared_ptr<LibViewFilterList> filterList() const { return m_filterList; }
    const QList<LibViewConditionFilterButton *> &btnArr() const { return m_btnArr; }
    qint32 arrCount() const { return m_arrCount; }
    qint32 chooseButtonIndex() const { return m_chooseButtonIndex; }
    QLabel *label() const { return m_label; }

private:
    std::shared_ptr<LibViewFilterList> m_filterList;
    QList<std::shared_ptr<LibViewFilterItem>> m_values;
    QList<LibViewConditionFilterButton *> m_btnArr;
    qint32 m_arrCount = 1;
    qint32 m_chooseButtonIndex = 0;
    std::shared_ptr<ChooseFilter> m_filterInfo;
    WeakDelegate<LibViewConditionFilterItemViewDelegate> m_delegate;
    bool m_isEnable = true;
    bool m_isChooseAll = true;
    QLabel *m_label = nullptr;
};
