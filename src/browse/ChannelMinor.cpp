/*
 * Describes how the answer's data becomes a list of ChannelData, builds the GET request that uses
 * this mapping, and hands out the parsed list.
 */
#include "browse/ChannelMinor.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "browse/ChannelData.h"

#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(ChannelMinor)

std::shared_ptr<RestObjectMapping> ChannelMinor::makeObjectMapping(const ModelClass &self) {
    // The list rule is added to a clone, so the mapping of the base envelope stays as it was for
    // its other users.
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectMany(MacJsonData::DataKey, ChannelData::restObjectMapping(),
                       MacJsonData::DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation> ChannelMinor::buildOperation(QObject *delegate) {
    return MacJsonHttpOperation::buildOperation(
        delegate, QStringLiteral("GET"), QString::fromLatin1(kPath), {}, restObjectMapping(), true);
}

std::shared_ptr<LHSafeMutableArray> ChannelMinor::items() const {
    return data().safeList();
}
