// The current choice of one filter row, as a request parameter: the kind's parameter
// name and the chosen value's id in decimal, or an empty text while "all" is chosen.
#pragma once

#include <QString>

class ChooseFilter {
public:
    QString filterType() const { return m_filterType; }
    void setFilterType(const QString &filterType) { m_filterType = filterType; }
    QString itemIdStr() const { return m_itemIdStr; }
    void setItemIdStr(const QString &itemIdStr) { m_itemIdStr = itemIdStr; }

private:
    QString m_filterType;
    QString m_itemIdStr;
};
