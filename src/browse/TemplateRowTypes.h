// The row-type table of the template page: each row type (lower-cased) names its cell
// class and row height; a type that is not in the table has no entry (a 1-point row, no
// view).
#pragma once

#include "uikit/CocoaXIBCell.h"

#include <QString>

#include <optional>

class TemplateCell;

class TemplateRowTypes {
public:
    static constexpr double kUnknownRowHeight = 1;

    struct Entry {
        QString className;
        double height = 0;
        // Reuses a cell of the class from the list or builds one (sending initCell once).
        std::function<TemplateCell *(RowListView *)> dequeue;
    };

    // The entry of a row type, compared without regard to letter case.
    static std::optional<Entry> entryForType(const QString &type);
    // Every row type of the table, lower case.
    static QStringList types();
};
