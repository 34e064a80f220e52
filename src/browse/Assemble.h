// Endpoint of the related-video list of a video ("v1/video/getRelative") and of the camera
// list of a live channel ("v2/live/getList"): a paged envelope whose data is the list of
// rows (AssembleItem), fetched with the answer cache on.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonPageableData.h"

class AssembleItem;
class LHSafeMutableArray;
class MacJsonHttpOperation;

class Assemble : public MacJsonPageableData {
    VYRO_MODEL(Assemble, MacJsonPageableData)
public:
    static constexpr const char *kPath = "v1/video/getRelative";
    static constexpr const char *kLivePath = "v2/live/getList";
    static constexpr const char *kVideoIdKey = "vid";
    static constexpr const char *kLiveIdKey = "liveId";

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
    // GET with "vid", cached, not started.
    static std::shared_ptr<MacJsonHttpOperation> buildOperation(QObject *delegate,
                                                                const QString &videoId);
    // GET with "liveId", cached, not started.
    static std::shared_ptr<MacJsonHttpOperation> buildLiveOperation(QObject *delegate,
                                                                    qint64 liveId);

    // The rows (null when the answer had none); `items` and `datas` are the same list.
    std::shared_ptr<LHSafeMutableArray> items() const;
    std::shared_ptr<LHSafeMutableArray> datas() const override { return items(); }
    void setDatas(const std::shared_ptr<LHSafeMutableArray> &list) override;
    std::shared_ptr<AssembleItem> rowAt(qint64 index) const;
};
