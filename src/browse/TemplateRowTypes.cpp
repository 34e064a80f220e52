/*
 * Ties each row type to a cell class through one table built on first use. Building an entry also
 * registers its class with CocoaXIBCell, so a dequeue function is handed out only after
 * registration. Lookups lower-case the wanted type, so a key with a capital letter would never be
 * found.
 */
#include "browse/TemplateRowTypes.h"

#include "browse/CircleCell.h"
#include "browse/CoverFlowCell.h"
#include "browse/DoubleHorizontalBackCell.h"
#include "browse/DoubleHorizontalCell.h"
#include "browse/DoubleHorizontalGroupCell.h"
#include "browse/FiveItemCell.h"
#include "browse/FiveSquareBackCell.h"
#include "browse/FourHorizontalBackCell.h"
#include "browse/FourHorizontalCell.h"
#include "browse/FourHorizontalDescCell.h"
#include "browse/FourHorizontalGroupCell.h"
#include "browse/FourVerticalCell.h"
#include "browse/ThreeItemCell.h"
#include "browse/TitleCell.h"

#include <QHash>

namespace {

// Identifier, height and dequeue function all come from T, so they cannot disagree. T needs a
// static height() and must derive from TemplateCell for the lambda's return to convert.
template <class T> std::pair<QString, TemplateRowTypes::Entry> cell(const char *type) {
    CocoaXIBCell::registerCell<T>();
    return {
        QString::fromLatin1(type),
        {CocoaXIBCell::reuseIdentifier<T>(), T::height(),
         [](RowListView *list) -> TemplateCell * { return CocoaXIBCell::dequeueCell<T>(list); }}};
}

const QHash<QString, TemplateRowTypes::Entry> &table() {
    static const QHash<QString, TemplateRowTypes::Entry> rows{
        cell<CoverFlowCell>("banner"),
        cell<TitleCell>("title"),
        cell<FourHorizontalCell>("smallhorizontal"),
        cell<FourVerticalCell>("smallvertical"),
        cell<DoubleHorizontalCell>("largehorizontal"),
        cell<ThreeItemCell>("largehorizontalandsmallvertical"),
        cell<FiveItemCell>("largehorizontalandtworowsmallhorizontal"),
        cell<CircleCell>("smallround"),
        cell<FourHorizontalBackCell>("smallhorizontalwithbackgroundtitle"),
        cell<FourHorizontalDescCell>("smallhorizontalwithdesc"),
        cell<DoubleHorizontalGroupCell>("onepicgroupwithfourheadline"),
        cell<DoubleHorizontalBackCell>("largehorizontalwithheadline"),
        cell<FiveSquareBackCell>("smallsquare"),
        cell<FourHorizontalGroupCell>("onepicgroupwithverticalheadline"),
    };
    return rows;
}

} // namespace

std::optional<TemplateRowTypes::Entry> TemplateRowTypes::entryForType(const QString &type) {
    const auto &rows = table();
    // "SmallRound" finds "smallround", but spaces are not trimmed, so " banner" has no entry.
    const auto it = rows.constFind(type.toLower());
    if (it == rows.constEnd())
        return std::nullopt;
    return *it;
}

// QHash keeps no order, so callers must not rely on the sequence of the names.
QStringList TemplateRowTypes::types() {
    return table().keys();
}
