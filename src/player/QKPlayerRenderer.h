// Draws a media core's video into the current OpenGL context's framebuffer.
#pragma once

#include <functional>

class QKPlayerRenderer {
public:
    virtual ~QKPlayerRenderer() = default;

    // Draws the latest frame into framebuffer object `fbo` of `width` x `height` pixels.
    // True when the core had queued a frame of its video for this draw; false when it
    // only repeated the last picture, or drew black before the first one.
    virtual bool render(unsigned fbo, int width, int height) = 0;
    // Takes the frame the core queued, if any, without drawing it (where nothing can be
    // shown), so the core goes on as if it had been drawn; true when there was one. A later
    // render() draws it. In the GL context, as render().
    virtual bool skip() = 0;
    // `callback` runs on any thread whenever a new frame is ready to be drawn.
    virtual void setUpdateCallback(std::function<void()> callback) = 0;
    // `callback` runs on the main thread just before the core goes away; the owner must
    // make its GL context current and delete the renderer in it.
    virtual void setCoreClosingCallback(std::function<void()> callback) = 0;
};
