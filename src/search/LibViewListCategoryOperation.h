// Endpoint of the catalogue's filter definitions: an answer envelope whose data is the
// list of every library's category (LibViewListCategory), never cached.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"

class MacJsonHttpOperation;

class LibViewListCategoryOperation : public MacJsonData {
    VYRO_MODEL(LibViewListCategoryOperation, MacJsonData)
public:
    static constexpr const char *kPath = "v1/channel/getLibraryCategories";

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
    // GET without parameters of its own, not cached, not started.
    static std::shared_ptr<MacJsonHttpOperation>
    getLibraryCategoriesWithDelegate(QObject *delegate);
};
