// What a row of the search drop-down tells its owner: a word to search, a history word to
// remove, or the whole history to clear.
#pragma once

#include <QString>

class SearchTopViewFlexPanelItemDelegate {
public:
    virtual ~SearchTopViewFlexPanelItemDelegate() = default;
    virtual void searchWords(const QString &word) = 0;
    virtual void closeItemByIndex(qint32 index) = 0;
    virtual void trashAllRecord() = 0;
};
