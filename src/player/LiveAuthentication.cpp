#include "player/LiveAuthentication.h"

#include "player/LiveSource.h"

#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(LiveAuthentication)

std::shared_ptr<RestObjectMapping> LiveAuthentication::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    for (const char *key : {"videoId", "videoName", "videoDesc", "cameraId", "haveList"})
        table->mapOneProperty(QString::fromLatin1(key));
    table->connectMany(QStringLiteral("videoSources"), LiveSource::restObjectMapping(),
                       QStringLiteral("videoSources"));
    // The domains stay the JSON list they came as; anything but a list gives none.
    table->mapManyProperty(QStringLiteral("videoDomains"));
    table->mapOneProperty(QStringLiteral("pay"));
    return table;
}
