/*
 * Lists by name the four properties that the mapping of a favourite covers, in a table made for
 * the class passed in.
 */
#include "account/UserCenterFavoriteItem.h"

VYRO_MODEL_IMPL(UserCenterFavoriteItem)

std::shared_ptr<RestObjectMapping>
UserCenterFavoriteItem::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties({QStringLiteral("name"), QStringLiteral("videoId"),
                             QStringLiteral("favoriteTime"), QStringLiteral("image")});
    return table;
}
