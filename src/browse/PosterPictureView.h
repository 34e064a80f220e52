// A picture area of the poster cells: draws its picture scaled to fill (cropped, never
// stretched), rounded or round, fading a new one in; it loads by URL through the picture cache,
// a new load cancelling the one running. Bytes that are not a picture leave the current one.
#pragma once

#include "uikit/WebCacheImageViewDelegate.h"

#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QVariantAnimation>
#include <QWidget>

class WebCacheImageView;

class PosterPictureView : public QWidget, private WebCacheImageViewDelegate {
    Q_OBJECT
public:
    static constexpr int kFadeMilliseconds = 500;

    explicit PosterPictureView(QWidget *parent = nullptr);
    ~PosterPictureView() override;

    void setImage(const QPixmap &image);
    // The picture shown; null while the view has let go of its loaded picture (until it is
    // next drawn and decoded again).
    QPixmap image() const;

    // Whether a picture that arrives fades in (the default) or shows at once.
    void setFadesIn(bool fades) { m_fadesIn = fades; }
    void setCornerRadius(qreal radius);
    void setCircle(bool circle);
    // Whether the picture cut to this view's shape is kept in the cache that all views
    // share (the default). A view that is only ever drawn into a copy its owner keeps (the
    // carousel's banners) turns it off: the owner's copy is the one kept, and the picture
    // is cut again when the owner draws the view again.
    void setKeepsCut(bool keeps) { m_keepsCut = keeps; }

    // Cancels the running load, then loads `url`; the current picture stays until the
    // new one arrives and fades in. A failed load keeps it.
    void setImageURL(const QUrl &url);
    // How a refilled view starts: the running load is cancelled (a picture asked for an
    // earlier item never arrives), `placeholder` shows, and the picture at `urlText`
    // (escaped once) replaces it when it arrives. An empty text loads nothing.
    void showPicture(const QPixmap &placeholder, const QString &urlText);
    // The URL of the running load; empty when none runs.
    QUrl imageURL() const;
    void cancelWebImageLoad();

    // A picture URL from the service, escaped for the request: characters a URL cannot
    // carry are percent-encoded, escapes already present are kept. Empty text: empty URL.
    static QUrl escapedURL(const QString &text);
    // The bytes of the cut pictures the shared cache keeps.
    static qsizetype keptCutBytes();
    // Empties that cache, for when no poster is in sight (a page hidden behind another or
    // the player): each view cuts its picture again when it is next drawn.
    static void releaseKeptCuts();
    // For a page out of sight (behind another page or the player): each view in `page`
    // lets go of the pixels of the picture it loaded and keeps its bytes, and the decoded
    // pictures no view holds any more go. A view has its picture decoded again, off the main
    // thread, when it is next drawn. Pictures given as pixmaps (placeholders) stay.
    static void letGoOfPicturesIn(QWidget *page);
    // Whether the view holds its loaded picture's bytes only, to decode when next drawn.
    bool hasLetGoOfPicture() const { return m_letGo; }

signals:
    void imageLoaded(bool success);
    // What the view draws changed (a new picture, a step of its fade); for owners that draw
    // it somewhere else than on screen.
    void displayChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void imageViewDownloadImageSuccessed(WebCacheImageView *imageView, const QImage &image,
                                         const QByteArray &data) override;
    void imageViewDownloadImageFailed(WebCacheImageView *imageView) override;

    // Stops a fade and drops the picture it faded from.
    void endFade();
    void letGoOfPicture();
    void takePictureBack();
    void showPictureTakenBack(const QImage &image);
    // Drops the picture being decoded again: the view shows something else now, or is out
    // of sight again.
    void stopTakingBack();

    QPixmap m_image;
    QPixmap m_previous;
    // The bytes m_image was decoded from; empty for a picture given as a pixmap.
    QByteArray m_imageBytes;
    // Whether m_image was let go of, to be decoded again from m_imageBytes.
    bool m_letGo = false;
    // Whether that decode is under way, and which one: a decode is taken only while the ticket
    // it started with is the last.
    bool m_takingBack = false;
    quint64 m_takeBackTicket = 0;
    // What names each picture in the cache of cut pictures: a loaded picture by its decoded
    // image, which views showing the same picture share; a picture given by its pixmap.
    qint64 m_imageKey = 0;
    qint64 m_previousKey = 0;
    qreal m_fade = 1.0;
    bool m_fadesIn = true;
    bool m_keepsCut = true;
    qreal m_cornerRadius = 0;
    bool m_circle = false;
    QVariantAnimation m_fadeAnimation;
    // A picture cut and scaled to the view, corners rounded, kept in a cache that every view
    // shares: scrolling and fading repaint only copy it, and a picture shown in several views
    // of one size (or again in a reused view) is cut once.
    QPixmap cut(const QPixmap &picture, qint64 key) const;

    // Loads through the picture road; this view draws what it delivers.
    WebCacheImageView *m_loader = nullptr;
};
