#include "player/VideoControlView.h"

VideoControlView::VideoControlView(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void VideoControlView::setDefineButton(const ModelValue &sources, qint32 definition) {
    m_defineList = sources;
    m_definition = definition;
}

void VideoControlView::setPlayTime(double position, double downloadDuration, double duration) {
    if (!(duration > 0))
        return;
    m_totalTime = duration;
    m_currentTime = position;
    m_bufferedTime = downloadDuration;
}

void VideoControlView::setControlViewHidden(bool hidden) {
    if (hidden && sliderWork())
        return;
    setHidden(hidden);
}

void VideoControlView::reset() {
    m_nextEnabled = false;
    m_assembleEnabled = false;
}
