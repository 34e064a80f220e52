// A picture area of the poster cells: draws its picture scaled to fill (cropped, never
// stretched) with rounded corners or as a circle, fades a newly loaded picture in, and
// loads a picture by URL, cancelling the load it was running when it gets a new one.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QVariantAnimation>
#include <QWidget>

class HttpTask;

class PosterPictureView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMilliseconds = 500;

    explicit PosterPictureView(QWidget *parent = nullptr);
    ~PosterPictureView() override;

    void setImage(const QPixmap &image);
    QPixmap image() const { return m_image; }

    void setCornerRadius(qreal radius);
    void setCircle(bool circle);

    // Cancels the running load, then loads `url`; the current picture stays until the
    // new one arrives and fades in. A failed load keeps it.
    void setImageURL(const QUrl &url);
    // The URL of the running load; empty when none runs.
    QUrl imageURL() const { return m_loadingUrl; }
    void cancelWebImageLoad();

    // A picture URL from the service, escaped for the request: characters a URL cannot
    // carry are percent-encoded, escapes already present are kept. Empty text: empty URL.
    static QUrl escapedURL(const QString &text);

signals:
    void imageLoaded(bool success);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void finishLoad(const QByteArray &bytes, bool success);

    QPixmap m_image;
    QPixmap m_previous;
    qreal m_fade = 1.0;
    qreal m_cornerRadius = 0;
    bool m_circle = false;
    QVariantAnimation m_fadeAnimation;
    QPointer<HttpTask> m_task;
    QUrl m_loadingUrl;
    quint64 m_loadSerial = 0;
};
