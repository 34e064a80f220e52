/*
 * Describes the request for a video's source answer and how its JSON becomes objects. The
 * envelope's table is extended so that its data entry is read as a VideoAuthentication, which
 * videoData then hands out typed.
 */
#include "player/Video.h"

#include "player/VideoAuthentication.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(Video)

std::shared_ptr<RestObjectMapping> Video::makeObjectMapping(const ModelClass &self) {
    // Works on a clone, so the relation added below stays out of the envelope's own table.
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectOne(MacJsonData::DataKey, VideoAuthentication::restObjectMapping(),
                      MacJsonData::DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation> Video::getSourceWithVideoId(qint64 videoId,
                                                                  QObject *delegate) {
    return MacJsonHttpOperation::buildOperation(
        delegate, QStringLiteral("GET"), QString::fromLatin1(kPath),
        {{QString::fromLatin1(kVideoIdKey), QString::number(videoId)}}, restObjectMapping(), false);
}

std::shared_ptr<VideoAuthentication> Video::videoData() const {
    return data().object<VideoAuthentication>();
}
