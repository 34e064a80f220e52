/*
 * Ties a player view to the notification bus for as long as it lives and makes the layer view its
 * video is painted on. A duration notification ends up in the virtual durationDidLoad hook.
 */
#include "player/QKVideoPlayerViewTemple.h"

#include "player/QKVideoPlayer.h"

QKVideoPlayerViewTemple::QKVideoPlayerViewTemple(QWidget *parent) : QWidget(parent) {}

QKVideoPlayerViewTemple::~QKVideoPlayerViewTemple() {
    // The bus holds a lambda that captures this view, so the subscription has to end before the
    // view does.
    NotificationBus::shared().unsubscribeAll(this);
}

void QKVideoPlayerViewTemple::awakeFromNib() {
    initialize();
}

void QKVideoPlayerViewTemple::initialize() {
    // Keeps repeated awakeFromNib calls to a single subscription.
    if (m_subscribed)
        return;
    m_subscribed = true;
    NotificationBus::shared().subscribe(QString::fromLatin1(kQKNotifyVideoPlayerDurationDidLoad),
                                        this,
                                        [this](const Notification &n) { durationDidLoad(n); });
}

QWidget *QKVideoPlayerViewTemple::createPlayerLayerView() {
    m_playerLayerView = new QKVideoPlayerLayerView(this);
    return m_playerLayerView;
}
