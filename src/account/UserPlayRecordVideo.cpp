/*
 * Stamps new records with the current time, derives their store key and maps the server's fields.
 */
#include "account/UserPlayRecordVideo.h"

#include <QDateTime>

VYRO_MODEL_IMPL(UserPlayRecordVideo)

UserPlayRecordVideo::UserPlayRecordVideo() {
    // 1700000000123 ms becomes "1700000000.123000", seconds with six decimals.
    const double seconds = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    setSaveTime(QString::number(seconds, 'f', 6));
}

QString UserPlayRecordVideo::key() const {
    // Records without an id share the key "0", so adding one to the play history replaces the
    // previous one.
    return QString::number(videoId().integer());
}

std::shared_ptr<RestObjectMapping> UserPlayRecordVideo::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties({QStringLiteral("videoId"), QStringLiteral("title"),
                             QStringLiteral("time"), QStringLiteral("from"),
                             QStringLiteral("image")});
    return table;
}
