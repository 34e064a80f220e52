// Endpoint of the short channel list of the home page's channel bar: an answer envelope whose data
// is a list of ChannelData, fetched with the answer cache on.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"

class LHSafeMutableArray;
class MacJsonHttpOperation;

class ChannelMinor : public MacJsonData {
    VYRO_MODEL(ChannelMinor, MacJsonData)
public:
    static constexpr const char *kPath = "v1/channel/getMinorList";

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
    // The GET operation with the default parameters, not started.
    static std::shared_ptr<MacJsonHttpOperation> buildOperation(QObject *delegate);
    // The channel list (null when the answer had none).
    std::shared_ptr<LHSafeMutableArray> items() const;
};
