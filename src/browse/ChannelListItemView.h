// One 83 x 91 tile of the channel panel's column: the channel's icon over its name, orange in
// the selected look. Channels 2 to 11 have built-in pictures for both looks; the service's
// pictures replace them as they arrive and stay for the tile's life.
#pragma once

#include "uikit/OTWebImageDownloadRequestDelegate.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>

class BaseButton;
class ChannelData;
class ChannelListItemView;
class QLabel;
class OTWebImageDownloadRequest;

// Receives the clicks of a tile. The default does nothing, so an implementer overrides it only
// when it cares.
class ChannelListItemViewDelegate {
public:
    virtual ~ChannelListItemViewDelegate() = default;
    virtual void didSelectItemView(ChannelListItemView *) {}
};

// The download delegate is a private base, so code outside cannot treat a tile as a download
// receiver, while the tile can still pass itself to its requests.
class ChannelListItemView : public QWidget, private OTWebImageDownloadRequestDelegate {
    Q_OBJECT
public:
    // Hides QWidget::size(), so a call on a tile gives this fixed size even after the widget has
    // been resized.
    static QSize size() { return QSize(83, 91); }
    static QColor titleColor() { return QColor(51, 51, 51); }
    static QColor selectedBackgroundColor() { return QColor(248, 142, 27); }
    enum Status { Normal = 0, Selected = 1 };

    explicit ChannelListItemView(QWidget *parent = nullptr);
    ~ChannelListItemView() override;

    static ChannelListItemView *loadFromNib();
    void awakeFromNib();

    // The built-in pictures of a channel id (normal, selected); empty names outside 2..11.
    static std::pair<QString, QString> builtInImageNames(qint64 channelId);

    void setContent(const std::shared_ptr<ChannelData> &data);
    std::shared_ptr<ChannelData> data() const { return m_data; }
    void buttonAction();
    void setNormalStatus();
    void setSelectedStatus();
    int status() const { return m_status; }

    QPixmap iconNormal() const { return m_iconNormal; }
    QPixmap iconSelect() const { return m_iconSelect; }
    QWidget *background() const { return m_background; }
    QWidget *bottomLine() const { return m_bottomLine; }
    BaseButton *button() const { return m_button; }
    QLabel *title() const { return m_title; }
    QLabel *icon() const { return m_icon; }

    ChannelListItemViewDelegate *delegate() const { return m_delegate; }
    // The pointer is not owned and not guarded: the delegate must outlive the tile or be reset to
    // nullptr before it goes.
    void setDelegate(ChannelListItemViewDelegate *delegate) { m_delegate = delegate; }

private:
    void otWebImageDownloadRequestDownloadSuccessed(OTWebImageDownloadRequest *request,
                                                    const QByteArray &data,
                                                    bool isFromCache) override;
    // A failed download changes nothing, so the built-in picture, if there is one, remains.
    void otWebImageDownloadRequestFailed(OTWebImageDownloadRequest *, const HttpError &) override {}
    void showIcon(const QPixmap &picture);
    // Cancels and empties both slots; needed before a refill and at destruction, since the
    // requests hold this tile as their delegate.
    void cancelRequests();
    static std::unique_ptr<OTWebImageDownloadRequest> makeRequest(const QString &url);

    std::shared_ptr<ChannelData> m_data;
    // Which of the two slots holds a request decides which look its picture belongs to; a slot is
    // null when the channel gave no usable address.
    std::unique_ptr<OTWebImageDownloadRequest> m_iconNormalRequest;
    std::unique_ptr<OTWebImageDownloadRequest> m_iconSelectRequest;
    // Null for a channel without a built-in picture until the service's picture arrives.
    QPixmap m_iconNormal;
    QPixmap m_iconSelect;
    qint32 m_status = Normal;
    // The child widgets are owned by the tile through Qt's parent relation, so the destructor does
    // not delete them.
    QWidget *m_background;
    QWidget *m_bottomLine;
    BaseButton *m_button;
    QLabel *m_title;
    QLabel *m_icon;
    ChannelListItemViewDelegate *m_delegate = nullptr;
};
