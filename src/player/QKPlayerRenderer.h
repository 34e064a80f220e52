// Draws a media core's video in software on a thread of its own: each new frame into an
// image of the size asked for, handed to a sink on that thread.
#pragma once

#include <QImage>
#include <QSize>

#include <functional>

class QKPlayerRenderer {
public:
    // Gets each new frame, on the renderer's thread.
    using FrameSink = std::function<void(const QImage &frame)>;

    virtual ~QKPlayerRenderer() = default;

    // Frames are drawn at `size` (device pixels) from the next one on; none is drawn while
    // it is empty. Any thread.
    virtual void setTargetSize(QSize size) = 0;
    // `callback` runs on the main thread just before the core goes away; the owner deletes
    // the renderer then.
    virtual void setCoreClosingCallback(std::function<void()> callback) = 0;
};
