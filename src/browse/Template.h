// Endpoint of a channel's template page: an answer envelope whose data is the list of
// rows (TemplateItem), fetched with the answer cache on.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"

class LHSafeMutableArray;
class MacJsonHttpOperation;

class Template : public MacJsonData {
    VYRO_MODEL(Template, MacJsonData)
public:
    static constexpr const char *kPath = "v1/channel/getMinorDetail";
    static constexpr const char *kSubPath = "channel/special";
    static constexpr const char *kChannelIdKey = "channelId";
    static constexpr const char *kSubjectIdKey = "subjectId";

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
    // GET with "channelId", cached, not started.
    static std::shared_ptr<MacJsonHttpOperation> buildOperation(QObject *delegate,
                                                                const QString &channelId);
    // GET of a subject page with "subjectId", cached, not started.
    static std::shared_ptr<MacJsonHttpOperation> buildSubOperation(QObject *delegate,
                                                                   qint64 subjectId);
    // The rows (null when the answer had none).
    std::shared_ptr<LHSafeMutableArray> items() const;
};
