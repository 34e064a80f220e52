// One row of the search result page: its type ("itemTopPanel", a programme layout,
// "itemLine", "itemLib", or none for a programme of another kind), what it shows and its
// height.
#pragma once

#include <QString>
#include <QVariant>

class SearchItemInfo {
public:
    static constexpr const char *kTopPanel = "itemTopPanel";
    static constexpr const char *kArt = "itemArt";
    static constexpr const char *kMovie = "itemMovie";
    static constexpr const char *kTv = "itemTv";
    static constexpr const char *kLine = "itemLine";
    static constexpr const char *kLib = "itemLib";

    // The row type and height of a programme of `templateType` (exact, case-sensitive):
    // art, movie or TV, else no type and height 0.
    static SearchItemInfo forTemplateType(const QString &templateType, const QVariant &programme);

    QString itemType;
    QVariant itemObj;
    double itemHeight = 0;
};
