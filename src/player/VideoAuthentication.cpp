/*
 * Builds the table that turns the data of a source answer into a VideoAuthentication: the nested
 * sources through their own mapping, the domain list and the single fields by name.
 */
#include "player/VideoAuthentication.h"

#include "player/VideoSource.h"

#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(VideoAuthentication)

std::shared_ptr<RestObjectMapping> VideoAuthentication::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->connectMany(QStringLiteral("videoSources"), VideoSource::restObjectMapping(),
                       QStringLiteral("videoSources"));
    // The domains stay the JSON list they came as; anything but a list gives none.
    table->mapManyProperty(QStringLiteral("videoDomains"));
    // Each key has to be spelled exactly like the matching accessor declared in the header.
    for (const char *key : {"videoName", "typeName", "imageUrl", "videoId", "preVideoId",
                            "nextVideoId", "hasList", "collectionId", "isfull", "cid", "pay"})
        table->mapOneProperty(QString::fromLatin1(key));
    return table;
}
