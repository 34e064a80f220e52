// The source answer of the video a person is about to play, asked for while the pointer
// rests on its poster: the click then starts the dispatch at once instead of waiting for
// the service. One video at a time; an answer is handed out once and only while fresh and
// asked for as the service would be asked now (the same request URL: a sign-in or out in
// between makes it useless). A failed answer is not kept: the click asks again. Main
// thread only.
#pragma once

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"
#include "platform/HttpError.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <optional>

class MacJsonHttpOperation;

class VideoSourceAhead : public QObject, public JsonHttpOperationDelegate {
    Q_OBJECT
public:
    // How long an answer asked for ahead may be handed out after it was asked for.
    static constexpr int kFreshMs = 30000;

    static VideoSourceAhead &shared();

    // Asks for the source of `videoId`, unless a fresh request for it is under way or in;
    // a request for another video is dropped.
    void ask(qint64 videoId);

    // What take() hands over: the request asked for ahead, and its answer when it is in.
    struct Taken {
        std::shared_ptr<MacJsonHttpOperation> operation;
        // Valid when the answer is in: the taker hands it to itself, as its own request's.
        QVariant answer;
    };
    // The started request for `videoId` asked for ahead, when it is fresh and what the
    // service would be asked now: an answer still to come goes to `taker` (a QObject
    // deriving from JsonHttpOperationDelegate) as its own request's would. Nothing (a null
    // operation) otherwise. Either way nothing is kept for the video any more.
    Taken take(qint64 videoId, QObject *taker);

    // A request for `videoId` is under way or answered, and not taken.
    bool holds(qint64 videoId) const { return m_ahead && m_ahead->videoId == videoId; }

    // Drops what was asked for ahead and not taken (a request under way is cancelled).
    void drop();

    void setFreshMs(int ms) { m_freshMs = ms; }

    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override;

private:
    struct Ahead {
        qint64 videoId = 0;
        std::shared_ptr<MacJsonHttpOperation> operation;
        QElapsedTimer asked;
        bool answered = false;
        QVariant object;
    };
    // A request handed over before its answer came: the answer goes on to its taker.
    struct HandedOver {
        std::weak_ptr<MacJsonHttpOperation> operation;
        QPointer<QObject> taker;
    };

    bool isFresh() const;
    void forgetGoneHandovers();

    std::optional<Ahead> m_ahead;
    QHash<const JsonHttpOperation *, HandedOver> m_handedOver;
    int m_freshMs = kFreshMs;
};
