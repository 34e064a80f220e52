// What a picture view tells its web-cache delegate about the load it was given. A
// delegate that is a QObject is dropped when it is destroyed.
#pragma once

#include <QByteArray>
#include <QImage>

class WebCacheImageView;

class WebCacheImageViewDelegate {
public:
    virtual ~WebCacheImageViewDelegate() = default;
    // `image` is null when the bytes are not a picture.
    virtual void imageViewDownloadImageSuccessed(WebCacheImageView *imageView, const QImage &image,
                                                 const QByteArray &data) = 0;
    virtual void imageViewDownloadImageFailed(WebCacheImageView *imageView) = 0;
};
