/*
 * Feeds a live answer into the base track's choice of source and its CDN dispatch. setLiveObject()
 * stores the answer, from which the overrides then serve sources, domains and the video's id and
 * name.
 */
#include "player/LivePlayerTrack.h"

#include "player/LiveAuthentication.h"
#include "player/LiveSource.h"

LivePlayerTrack::LivePlayerTrack(QObject *parent) : SourcePlayerTrack(parent) {}

std::unique_ptr<QKVideoPlayerTrack> LivePlayerTrack::newInstance() const {
    return std::make_unique<LivePlayerTrack>();
}

void LivePlayerTrack::setLiveObject(const std::shared_ptr<LiveAuthentication> &object) {
    m_liveObject = object;
    // The answer has to be stored before this call, because answerSources() reads it.
    OriginalURL(defineType());
}

std::shared_ptr<LiveSource> LivePlayerTrack::currentVideoSource() const {
    // Gives null when the current source is missing or of another type.
    return std::dynamic_pointer_cast<LiveSource>(currentSource());
}

void LivePlayerTrack::setCurrentVideoSource(const std::shared_ptr<LiveSource> &source) {
    setCurrentSource(source);
}

ModelValue LivePlayerTrack::answerSources() const {
    return m_liveObject ? m_liveObject->videoSources() : ModelValue();
}

ModelValue LivePlayerTrack::answerDomains() const {
    return m_liveObject ? m_liveObject->videoDomains() : ModelValue();
}

CDNRouteDispatch::Input LivePlayerTrack::dispatchInput() const {
    // Starts from the base input and replaces the id and name when there is an answer.
    CDNRouteDispatch::Input input = SourcePlayerTrack::dispatchInput();
    if (m_liveObject) {
        input.videoId = m_liveObject->videoId();
        input.videoName = m_liveObject->videoName();
    }
    return input;
}
