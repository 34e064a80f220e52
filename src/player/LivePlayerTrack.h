// The playable item of one live camera: it chooses the definition among the source
// answer's sources and obtains the stream URL by CDN dispatch, with no excluded hosts,
// no CDN reports and no resume position.
#pragma once

#include "player/SourcePlayerTrack.h"

class LiveAuthentication;
class LiveSource;

class LivePlayerTrack : public SourcePlayerTrack {
public:
    explicit LivePlayerTrack(QObject *parent = nullptr);

    std::shared_ptr<LiveAuthentication> liveObject() const { return m_liveObject; }
    // Takes the answer, then the source of the chosen definition.
    void setLiveObject(const std::shared_ptr<LiveAuthentication> &object);
    std::shared_ptr<LiveSource> currentVideoSource() const;
    void setCurrentVideoSource(const std::shared_ptr<LiveSource> &source);

protected:
    std::unique_ptr<QKVideoPlayerTrack> newInstance() const override;
    ModelValue answerSources() const override;
    ModelValue answerDomains() const override;
    CDNRouteDispatch::Input dispatchInput() const override;

private:
    std::shared_ptr<LiveAuthentication> m_liveObject;
};
