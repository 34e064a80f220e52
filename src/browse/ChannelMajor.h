// Endpoint of the full channel list of the channel panel: an answer envelope whose data is a list
// of ChannelData, fetched with the answer cache on.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"

class LHSafeMutableArray;
class MacJsonHttpOperation;

class ChannelMajor : public MacJsonData {
    VYRO_MODEL(ChannelMajor, MacJsonData)
public:
    static constexpr const char *kPath = "v1/channel/getMajorList";

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
    // The GET operation with the default parameters, not started.
    static std::shared_ptr<MacJsonHttpOperation> buildOperation(QObject *delegate);
    // The channel list (null when the answer had none).
    std::shared_ptr<LHSafeMutableArray> items() const;
};
