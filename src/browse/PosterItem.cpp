/*
 * Null comes back both for a variant that cannot convert and for an object that is no PosterItem.
 */
#include "browse/PosterItem.h"

#include "BaseKit/utils/Archivable.h"

std::shared_ptr<PosterItem> PosterItem::fromVariant(const QVariant &element) {
    if (!element.canConvert<ArchivablePtr>())
        return {};
    return std::dynamic_pointer_cast<PosterItem>(element.value<ArchivablePtr>());
}
