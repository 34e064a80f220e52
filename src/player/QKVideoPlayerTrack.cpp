/*
 * Holds the state of a playable item in memory and duplicates it through an overridable factory;
 * the resolving, definition and tick hooks do nothing here.
 */
#include "player/QKVideoPlayerTrack.h"

QKVideoPlayerTrack::QKVideoPlayerTrack(QObject *parent) : QKVideoPlayerTrackDelegate(parent) {}

QKVideoPlayerTrack::QKVideoPlayerTrack(const QUrl &, QObject *parent)
    : QKVideoPlayerTrackDelegate(parent) {}

std::unique_ptr<QKVideoPlayerTrack> QKVideoPlayerTrack::newInstance() const {
    return std::make_unique<QKVideoPlayerTrack>();
}

std::unique_ptr<QKVideoPlayerTrack> QKVideoPlayerTrack::copy() const {
    // The virtual factory decides the class of the result, so a subclass gets its own type back
    // while only the fields of this base are filled below.
    auto t = newInstance();
    t->m_streamURL = m_streamURL;
    t->m_totalVideoDuration = m_totalVideoDuration;
    t->m_currentVideoDuration = m_currentVideoDuration;
    t->m_lastDurationWatchedInSeconds = m_lastDurationWatchedInSeconds;
    t->m_hasNext = m_hasNext;
    t->m_hasPrevious = m_hasPrevious;
    t->m_isReplay = m_isReplay;
    t->m_isPlayedToEnd = m_isPlayedToEnd;
    t->m_isLiving = m_isLiving;
    t->m_isVideoLoadedBefore = m_isVideoLoadedBefore;
    return t;
}

void QKVideoPlayerTrack::getTruthUrl(TruthUrlCallback) {}
void QKVideoPlayerTrack::setWatchTime(double) {}
void QKVideoPlayerTrack::changeDefine(int) {}
void QKVideoPlayerTrack::timerFired() {}
