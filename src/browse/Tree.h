// Endpoint of one page of one level of a channel's tree: an answer envelope whose data is
// a list of TreeData, fetched without the answer cache. The client counts pages per node,
// so the envelope's own page counter is not used.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonPageableData.h"

class LHSafeMutableArray;
class MacJsonHttpOperation;

class Tree : public MacJsonPageableData {
    VYRO_MODEL(Tree, MacJsonPageableData)
public:
    static constexpr const char *kPath = "v2/channel/getTreeList";
    static constexpr const char *kChannelIdKey = "channelId";
    static constexpr const char *kNodePathKey = "nodePath";
    static constexpr const char *kPageCountKey = "pageCount";
    // A page with fewer nodes than this is the level's last.
    static constexpr qint64 kPageSize = 30;

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
    // GET with "channelId", "nodePath" ("" for the top level) and "pageCount", uncached,
    // not started.
    static std::shared_ptr<MacJsonHttpOperation> buildOperation(QObject *delegate,
                                                                const QString &channelId,
                                                                const QString &nodePath,
                                                                const QString &pageCount);
    // The nodes of the page (null when the answer had none).
    std::shared_ptr<LHSafeMutableArray> items() const;

    std::shared_ptr<LHSafeMutableArray> datas() const override { return items(); }
    void setDatas(const std::shared_ptr<LHSafeMutableArray> &list) override;
};
