// One on-demand play's statistics record: playback fills it, VyroStatisticsConn turns it
// into events. Numbers start at 0 and texts unset; an unset text is sent empty.
#pragma once

#include <QString>

class VyroStatisticsData {
public:
    virtual ~VyroStatisticsData() = default;

    qint32 idx = 0;
    qint32 istry = 0;
    qint32 ct = 0;
    qint32 vts = 0;
    QString ref;
    QString suuid;
    QString url;
    QString vid;
    QString sovid;
    QString plid;
    QString soplid;
    QString cid;
    QString purl;
    QString src;
    QString ap;
    QString pt;
    QString pay;
    QString def;
    QString cdnip;
    QString cf;
    QString et;
    QString td;
};
