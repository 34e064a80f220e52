#include "browse/TemplateRowTypes.h"

#include "browse/CircleCell.h"
#include "browse/CoverFlowCell.h"
#include "browse/DoubleHorizontalBackCell.h"
#include "browse/DoubleHorizontalCell.h"
#include "browse/FiveItemCell.h"
#include "browse/FiveSquareBackCell.h"
#include "browse/FourHorizontalBackCell.h"
#include "browse/FourHorizontalCell.h"
#include "browse/FourHorizontalDescCell.h"
#include "browse/FourVerticalCell.h"
#include "browse/ThreeItemCell.h"
#include "browse/TitleCell.h"

#include <QHash>

namespace {

template <class T> std::pair<QString, TemplateRowTypes::Entry> cell(const char *type) {
    CocoaXIBCell::registerCell<T>();
    return {
        QString::fromLatin1(type),
        {CocoaXIBCell::reuseIdentifier<T>(), T::height(),
         [](RowListView *list) -> TemplateCell * { return CocoaXIBCell::dequeueCell<T>(list); }}};
}

// Rows whose cells come with the carousel, title and group rows: their height only.
std::pair<QString, TemplateRowTypes::Entry> pending(const char *type, const char *className,
                                                    double height) {
    return {QString::fromLatin1(type), {QString::fromLatin1(className), height, {}}};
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
        pending("onepicgroupwithfourheadline", "DoubleHorizontalGroupCell", 199),
        cell<DoubleHorizontalBackCell>("largehorizontalwithheadline"),
        cell<FiveSquareBackCell>("smallsquare"),
        pending("onepicgroupwithverticalheadline", "FourHorizontalGroupCell", 423),
    };
    return rows;
}

} // namespace

std::optional<TemplateRowTypes::Entry> TemplateRowTypes::entryForType(const QString &type) {
    const auto &rows = table();
    const auto it = rows.constFind(type.toLower());
    if (it == rows.constEnd())
        return std::nullopt;
    return *it;
}

QStringList TemplateRowTypes::types() {
    return table().keys();
}
