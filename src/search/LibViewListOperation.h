// Endpoint of one page of a library: an answer envelope whose data is one
// LibViewTypeListInfo, never cached. The parameters are the grid's (library, page,
// page size, order, chosen filters).
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"

class MacJsonHttpOperation;

class LibViewListOperation : public MacJsonData {
    VYRO_MODEL(LibViewListOperation, MacJsonData)
public:
    static constexpr const char *kPath = "v1/channel/getLibraryList";

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
    // GET with `dictionary` as its parameters, not cached, not started. (It builds the
    // list request despite its name.)
    static std::shared_ptr<MacJsonHttpOperation>
    getLibraryCategoriesWithDelegate(QObject *delegate, const QVariantMap &dictionary);
};
