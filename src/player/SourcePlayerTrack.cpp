/*
 * Picks one source out of an answer by its definition and turns it into a stream URL through a CDN
 * dispatch. The chosen source feeds dispatchInput; the result then passes through
 * applyDispatchResult, dispatchDidEnd and the caller's callback, in that order. A ticket tells a
 * running dispatch to stop, and a generation number lets a late result be recognised and ignored.
 */
#include "player/SourcePlayerTrack.h"

#include "player/VideoSource.h"
#include "player/VyroPlayer.h"

#include "StatisticsModel/VyroStatisticsHelper.h"

#include <QPointer>

#include <utility>

namespace {
constexpr quint64 kRetries = 2;
} // namespace

SourcePlayerTrack::SourcePlayerTrack(QObject *parent) : QKVideoPlayerTrack(parent) {
    getDefine();
}

SourcePlayerTrack::~SourcePlayerTrack() {
    CDNDispatchQueue::stop(m_dispatchTicket);
}

void SourcePlayerTrack::stopDispatch() {
    CDNDispatchQueue::stop(std::exchange(m_dispatchTicket, nullptr));
    // The ticket cannot call back a result that is already on its way; the raised number makes the
    // callback's comparison fail for it.
    ++m_dispatchGeneration;
}

bool SourcePlayerTrack::canRetry() {
    // Compared before it is raised: counts 0 and 1 pass, 2 is refused, and refused calls go on
    // counting until the reset.
    return m_retryCount++ < kRetries;
}

void SourcePlayerTrack::resetCanRetry() {
    m_retryCount = 0;
}

void SourcePlayerTrack::getDefine() {
    m_defineType = VyroPlayer::shareInstance().getVyroDefine();
}

void SourcePlayerTrack::changeDefine(int define) {
    m_defineType = define;
    // May fall back to the first source and set m_defineType to its definition, while the
    // preference below keeps what was asked for: with sources 2 and 3, none chosen yet and
    // `define` 1, the track ends on 2 and 1 is stored.
    OriginalURL(define);
    VyroPlayer::shareInstance().setVyroDefine(define);
}

void SourcePlayerTrack::OriginalURL(int define) {
    const ModelValue sources = answerSources();
    const qint64 count = sources.count();
    for (qint64 i = 0; i < count; ++i) {
        auto source = sources.at(i).object<VideoSource>();
        if (source && source->definition().integer() == define) {
            m_currentSource = source;
            return;
        }
    }
    if (m_currentSource)
        return;
    if (auto first = sources.at(0).object<VideoSource>()) {
        m_currentSource = first;
        m_defineType = qint32(first->definition().integer());
    }
}

CDNRouteDispatch::Input SourcePlayerTrack::dispatchInput() const {
    CDNRouteDispatch::Input input;
    input.domains = answerDomains().texts();
    input.sourcePath = m_currentSource ? m_currentSource->url() : QString();
    input.guid = VyroStatisticsHelper::shared().getGUID();
    input.nextDomainIndex = m_nextDomainIndex;
    return input;
}

void SourcePlayerTrack::applyDispatchResult(const CDNRouteDispatch::Result &result) {
    m_currentRouteURL = result.routeURL;
    m_nextDomainIndex = result.nextDomainIndex;
    // A result without a stream URL leaves the earlier one in place, whereas the route and the
    // start domain are overwritten either way.
    if (result.streamURL)
        setStreamURL(*result.streamURL);
}

void SourcePlayerTrack::getTruthUrl(TruthUrlCallback callback) {
    // Whoever asked for the earlier dispatch asks no more: its late result (a failure
    // after this one's success, say) must not empty the stream URL or move the start domain.
    stopDispatch();
    // Read after stopDispatch has raised the counter, so the number belongs to this dispatch
    // alone.
    const quint64 generation = m_dispatchGeneration;
    if (!m_currentSource) {
        if (callback)
            callback(QUrl());
        return;
    }
    QPointer<SourcePlayerTrack> self(this);
    m_dispatchTicket = std::make_shared<CDNDispatchQueue::Ticket>();
    CDNRouteDispatch::start(
        dispatchInput(),
        [self, callback, generation](const CDNRouteDispatch::Result &r) {
            // A track that went away meanwhile has nobody left to play its stream.
            if (!self || generation != self->m_dispatchGeneration)
                return;
            // Let go before the hook and the callback run: either may start another dispatch,
            // whose new ticket must not be cleared here.
            self->m_dispatchTicket.reset();
            self->applyDispatchResult(r);
            self->dispatchDidEnd();
            if (callback)
                callback(r.answeredURL());
        },
        m_dispatchTicket);
}

void SourcePlayerTrack::copyChoiceTo(SourcePlayerTrack &other) const {
    // Source and definition go together so that they stay in step; the route, start domain and
    // retry count remain the other track's own.
    other.m_currentSource = m_currentSource;
    other.m_defineType = m_defineType;
}
