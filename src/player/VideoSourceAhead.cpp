/*
 * Holds at most one source request made before the click and carries its answer on. ask() starts
 * the request and take() hands it out; a usable answer that comes before take() is stored and also
 * sets off the dispatch and the stream load. After take() a late answer is recognised by its
 * operation in m_handedOver and passed to the taker.
 */
#include "player/VideoSourceAhead.h"

#include "player/CDNDispatchAhead.h"
#include "player/MpvPlayer.h"
#include "player/QKVideoPlayer.h"
#include "player/Video.h"
#include "player/VideoPlayerTrack.h"
#include "player/VyroTVWatchedStartTimes.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

VideoSourceAhead &VideoSourceAhead::shared() {
    // Goes with the application; what it asked for is dropped as the application quits.
    static QPointer<VideoSourceAhead> ahead;
    // The pointer turns null once the application has deleted the object, so a later call makes a
    // new one.
    if (!ahead) {
        ahead = new VideoSourceAhead;
        if (QCoreApplication *app = QCoreApplication::instance()) {
            ahead->setParent(app);
            connect(app, &QCoreApplication::aboutToQuit, ahead, &VideoSourceAhead::drop);
        }
    }
    return *ahead;
}

void VideoSourceAhead::drop() {
    if (m_ahead && !m_ahead->answered)
        m_ahead->operation->cancel();
    m_ahead.reset();
    // Reached even when m_ahead is empty, since a successful take() leaves the dispatch asked for
    // ahead in place.
    CDNDispatchAhead::drop();
}

bool VideoSourceAhead::isFresh() const {
    return m_ahead && m_ahead->asked.isValid() && m_ahead->asked.elapsed() < m_freshMs;
}

void VideoSourceAhead::ask(qint64 videoId) {
    if (m_ahead && m_ahead->videoId == videoId && isFresh())
        return;
    drop();
    Ahead ahead;
    ahead.videoId = videoId;
    ahead.operation = Video::getSourceWithVideoId(videoId, this);
    ahead.asked.start();
    // Stored before the request starts, because the answer is matched against m_ahead and would be
    // ignored if it were not there yet.
    m_ahead = std::move(ahead);
    m_ahead->operation->startOperation();
}

VideoSourceAhead::Taken VideoSourceAhead::take(qint64 videoId, QObject *taker) {
    if (!m_ahead || m_ahead->videoId != videoId)
        return {};
    Ahead ahead = std::move(*m_ahead);
    m_ahead.reset();
    // At the default limit 29999 ms still counts as fresh and 30000 ms does not.
    const bool fresh = ahead.asked.elapsed() < m_freshMs;
    // Signed in or out since, or anything else of the request changed: not this answer.
    const bool same = fresh && Video::getSourceWithVideoId(videoId, nullptr)->urlString() ==
                                   ahead.operation->urlString();
    if (!same) {
        if (!ahead.answered)
            ahead.operation->cancel();
        CDNDispatchAhead::drop();
        return {};
    }
    if (!ahead.answered) {
        forgetGoneHandovers();
        m_handedOver.insert(ahead.operation.get(), {ahead.operation, taker});
    }
    return {ahead.operation, ahead.object};
}

void VideoSourceAhead::forgetGoneHandovers() {
    for (auto it = m_handedOver.begin(); it != m_handedOver.end();)
        it = it->operation.expired() || !it->taker ? m_handedOver.erase(it) : std::next(it);
}

void VideoSourceAhead::didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                                             const HttpError &error) {
    forgetGoneHandovers();
    if (const auto it = m_handedOver.constFind(operation); it != m_handedOver.cend()) {
        // Copied and erased before the taker is called, as the taker's code may come back into
        // take() and change the hash.
        const HandedOver handedOver = *it;
        m_handedOver.erase(it);
        auto *taker = handedOver.taker
                          ? dynamic_cast<JsonHttpOperationDelegate *>(handedOver.taker.data())
                          : nullptr;
        // The hash key is a bare address that a later request could get again, so the weak pointer
        // must still lead to this very operation.
        if (taker && handedOver.operation.lock().get() == operation)
            taker->didDownloadedJsonData(operation, object, error);
        return;
    }
    if (!m_ahead || operation != m_ahead->operation.get())
        return;
    // A failure is the click's to meet, with its own request and retries.
    if (error.isError() || !object.isValid()) {
        m_ahead.reset();
        return;
    }
    m_ahead->answered = true;
    m_ahead->object = object;
    // The stream URL is dispatched ahead too, as the click's track would dispatch it, and
    // the stream loaded ahead from where the click's engine would open it.
    const auto video = std::dynamic_pointer_cast<Video>(object.value<ArchivablePtr>());
    // An answer with another code stays in m_ahead for take(), so the taker sees the service's
    // error; only the dispatch is skipped.
    if (!video || video->err_code().integer() != MacJsonData::SuccessCode || !video->videoData())
        return;
    const double start =
        QKVideoPlayer::startSecondsFor(VyroTVWatchedStartTimes::singleton().startTimeForVideoId(
            QString::number(m_ahead->videoId)));
    CDNDispatchAhead::ask(VideoPlayerTrack::firstDispatchOf(video->videoData()),
                          [start](const CDNRouteDispatch::Result &result) {
                              // A web address: the dispatch takes no other.
                              MpvPlayer::loadAhead(result.answeredURL(), start);
                          });
}
