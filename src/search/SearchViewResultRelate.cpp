/*
 * Builds the mapping for one matching programme: its own details are plain properties, and its
 * videos become a list of SearchViewResultRelateItem objects.
 */
#include "search/SearchViewResultRelate.h"
#include "search/SearchViewResultRelateItem.h"

VYRO_MODEL_IMPL(SearchViewResultRelate)

std::shared_ptr<RestObjectMapping>
SearchViewResultRelate::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    // The names are the property names declared in the class, so renaming one there means changing
    // it here as well.
    table->mapOneProperties(
        {QStringLiteral("templateType"), QStringLiteral("productyear"),
         QStringLiteral("channelType"), QStringLiteral("player"), QStringLiteral("director"),
         QStringLiteral("area"), QStringLiteral("title"), QStringLiteral("desc"),
         QStringLiteral("videoType"), QStringLiteral("channelId"), QStringLiteral("imgUrl"),
         QStringLiteral("playCount"), QStringLiteral("playerPrefix"), QStringLiteral("playerStr")});
    table->connectMany(QStringLiteral("videos"), SearchViewResultRelateItem::restObjectMapping(),
                       QStringLiteral("videos"));
    return table;
}
