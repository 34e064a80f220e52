// The statistics events: each builder turns a play record (or nothing, for the
// application's own events) into a flat dictionary of texts and publishes it on the
// notification bus, where the statistics module picks it up. Any thread.
#pragma once

#include "StatisticsModel/VyroStatisticsData.h"
#include "StatisticsModel/VyroStatisticsLiveData.h"

#include <QVariantMap>

class VyroStatisticsConn {
public:
    // The keys of every event.
    static QVariantMap getCommDictionary();
    // The common keys and the on-demand record's keys.
    static QVariantMap buildVideoCommon(const VyroStatisticsData &data);
    // The common keys and the live record's keys.
    static QVariantMap buildLiveCommon(const VyroStatisticsLiveData &data);

    // On-demand events; dropped when the record has no video id above 0 and no URL.
    static void buildVideoPlay(const VyroStatisticsData &data);
    static void buildVideoStop(const VyroStatisticsData &data);
    static void buildVideoPause(const VyroStatisticsData &data);
    static void buildVideoResume(const VyroStatisticsData &data);
    static void buildVideoDrag(const VyroStatisticsData &data);
    static void buildVideoBufferStart(const VyroStatisticsData &data);
    static void buildVideoBufferEnd(const VyroStatisticsData &data);
    static void buildVideoBufferFail(const VyroStatisticsData &data);
    static void buildHeartbeat(const VyroStatisticsData &data);

    static void buildAppOpen();
    static void buildError(const QString &errorCode, const QString &errorMess);

    static void buildLivePlay(const VyroStatisticsLiveData &data);
    static void buildLiveStop(const VyroStatisticsLiveData &data);
    static void buildLiveHeartbeat(const VyroStatisticsLiveData &data);

    // Whether an on-demand record may be reported.
    static bool passesVideoGuard(const VyroStatisticsData &data);
};
