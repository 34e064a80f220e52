// What a picture view tells its web-cache delegate about the load it was given. A
// delegate that is a QObject is dropped when it is destroyed.
#pragma once

#include <QByteArray>
#include <QImage>

class WebCacheImageView;

class WebCacheImageViewDelegate {
public:
    virtual ~WebCacheImageViewDelegate() = default;
    // `image` is the picture `data` decoded to, never null: bytes that are no picture the
    // client shows fail like a load that did not arrive.
    virtual void imageViewDownloadImageSuccessed(WebCacheImageView *imageView, const QImage &image,
                                                 const QByteArray &data) = 0;
    virtual void imageViewDownloadImageFailed(WebCacheImageView *imageView) = 0;
};
