// One live play's statistics record: the on-demand fields plus the channel, camera and
// source of the live stream.
#pragma once

#include "StatisticsModel/VyroStatisticsData.h"

class VyroStatisticsLiveData : public VyroStatisticsData {
public:
    qint64 liveid = 0;
    qint64 camaraid = 0;
    qint64 lcid = 0;
    qint64 sourceid = 0;
    QString streamid;
    QString ln;
};
