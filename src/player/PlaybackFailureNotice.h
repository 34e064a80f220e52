// The line a player view shows over the video once its screen has given the video up:
// that the video cannot be played, with the error code. Plain text on a dark rounded
// plate, centred in the player view, and let through to the views below for the pointer.
#pragma once

#include "platform/HttpError.h"

#include <QLabel>
#include <QVariant>

class PlaybackFailureNotice : public QLabel {
    Q_OBJECT
public:
    static constexpr const char *kText = "抱歉，视频无法播放（错误码：%1）";
    // The code of a give-up that has no error code of its own: a time-out.
    static constexpr qint64 kTimedOutCode = HttpError::kTimedOut;

    // Centred in `parent`, on top of its other children, and kept centred when it resizes.
    PlaybackFailureNotice(qint64 code, QWidget *parent);

    qint64 code() const { return m_code; }
    static QString textFor(qint64 code);
    // The code of a source answer that cannot be played: the HTTP status, else the error's
    // own code (transport, JSON), else the envelope's error code, else that of a bad server
    // answer (an envelope of code 200 without data).
    static qint64 codeOfAnswer(const QVariant &object, const HttpError &error);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void centre();

    qint64 m_code = 0;
};
