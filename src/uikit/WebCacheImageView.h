// A picture view that loads its picture by URL through the picture cache or the network
// and fades it in over 0.5 s. The current picture stays until the new one arrives (and when
// the load fails); once the view has a new URL, no answer for an earlier one reaches it.
#pragma once

#include "uikit/OTWebImageDownloadRequestDelegate.h"
#include "uikit/WebCacheImageViewDelegate.h"

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class OTWebImageDownloadRequest;
class QVariantAnimation;

class WebCacheImageView : public QWidget, private OTWebImageDownloadRequestDelegate {
    Q_OBJECT
public:
    static constexpr int kFadeDurationMs = 500;
    enum class Scaling { ProportionallyDown, ProportionallyUpOrDown, AxesIndependently, None };

    explicit WebCacheImageView(QWidget *parent = nullptr);
    ~WebCacheImageView() override;

    // Cancels the running load and starts one for `url`; a cached picture still decoded from
    // an earlier load is set, and the delegate told, before this returns.
    void setImageURL(const QUrl &url);
    // The URL of the running load; empty when none runs.
    QUrl imageURL() const;
    // Cancels the running load; nothing is reported.
    void cancelWebImageLoad();

    WebCacheImageViewDelegate *webCacheDelegate() const;
    void setWebCacheDelegate(WebCacheImageViewDelegate *delegate);

    QImage image() const { return m_image; }
    // Sets the picture at once, without a fade.
    void setImage(const QImage &image);
    Scaling imageScaling() const { return m_scaling; }
    void setImageScaling(Scaling scaling);
    // Whether a fade from the previous picture is under way.
    bool isFading() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void otWebImageDownloadRequestDownloadSuccessed(OTWebImageDownloadRequest *request,
                                                    const QByteArray &data,
                                                    bool isFromCache) override;
    void otWebImageDownloadRequestFailed(OTWebImageDownloadRequest *request,
                                         const HttpError &error) override;
    void forgetLoad();
    void fadeTo(const QImage &image);
    QRectF targetRect(const QImage &image) const;

    OTWebImageDownloadRequest *m_load = nullptr;
    WebCacheImageViewDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    QImage m_image;
    QImage m_previous;
    QVariantAnimation *m_fade = nullptr;
    Scaling m_scaling = Scaling::ProportionallyDown;
};
