// What the VOD and live tracks share: the definition chosen among the sources of a source
// answer, and the stream URL obtained by CDN dispatch over the answer's domains.
#pragma once

#include "player/CDNRouteDispatch.h"
#include "player/QKVideoPlayerTrack.h"

#include "NetworkModel/Classes/deprecated/mapping/ModelValue.h"

#include <memory>

class VideoSource;

class SourcePlayerTrack : public QKVideoPlayerTrack {
public:
    // The preferred definition is read at once (getDefine).
    explicit SourcePlayerTrack(QObject *parent = nullptr);
    // Stops the dispatch under way: nobody is left to play its stream.
    ~SourcePlayerTrack() override;

    qint32 defineType() const { return m_defineType; }
    void setDefineType(qint32 define) { m_defineType = define; }
    QString currentRouteURL() const { return m_currentRouteURL; }
    void setCurrentRouteURL(const QString &route) { m_currentRouteURL = route; }

    // YES twice, then NO until resetCanRetry.
    bool canRetry();
    void resetCanRetry();
    // The definition: 1, or the stored preference "zelk_define_flag" when there is one.
    void getDefine();
    // Chooses the source of `define` (the first source, and its definition, when none
    // matches and none was chosen yet), then stores `define` as the preference.
    void changeDefine(int define) override;
    // Takes the first source whose definition is `define` as the current source; without
    // a match and without a current source, the first source and its definition.
    void OriginalURL(int define);

    // Dispatches on a dispatch thread; the results are taken over, and `callback` runs,
    // on the main thread. Without a current source nothing is sent and `callback` gets an
    // empty URL at once. A new dispatch supersedes the one under way: that one stops before
    // its next attempt, and its result touches nothing and its callback never runs.
    void getTruthUrl(TruthUrlCallback callback) override;
    // Nobody waits for the dispatch under way any more (its owner moved on to another
    // video or camera, or went): it stops before its next attempt, its result touches
    // nothing and its callback never runs.
    void stopDispatch();

protected:
    std::shared_ptr<VideoSource> currentSource() const { return m_currentSource; }
    void setCurrentSource(const std::shared_ptr<VideoSource> &source) { m_currentSource = source; }

    // The answer's sources and dispatch domains.
    virtual ModelValue answerSources() const = 0;
    virtual ModelValue answerDomains() const = 0;
    // What the dispatch works on, taken on the main thread.
    virtual CDNRouteDispatch::Input dispatchInput() const;
    // Takes over what the dispatch found, on the main thread, before the callback.
    virtual void applyDispatchResult(const CDNRouteDispatch::Result &result);
    // After every dispatch, on the main thread, before the callback.
    virtual void dispatchDidEnd() {}

    // Copies the choice of definition (for a track's copy).
    void copyChoiceTo(SourcePlayerTrack &other) const;

private:
    std::shared_ptr<VideoSource> m_currentSource;
    qint32 m_defineType = 1;
    QString m_currentRouteURL;
    quint64 m_retryCount = 0;
    // Where the next dispatch starts; kept from one dispatch of this track to the next.
    int m_nextDomainIndex = 0;
    // Counts the dispatches: only the result of the latest one is taken over.
    quint64 m_dispatchGeneration = 0;
    std::shared_ptr<CDNDispatchQueue::Ticket> m_dispatchTicket;
};
