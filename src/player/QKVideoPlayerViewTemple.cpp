#include "player/QKVideoPlayerViewTemple.h"

#include "player/QKVideoPlayer.h"

#include <utility>

QKVideoPlayerViewTemple::QKVideoPlayerViewTemple(QWidget *parent) : QWidget(parent) {}

QKVideoPlayerViewTemple::~QKVideoPlayerViewTemple() {
    NotificationBus::shared().unsubscribeAll(this);
    // Also one that never entered its place, which is no child of ours.
    delete m_playerLayerView.data();
}

QKVideoPlayerLayerView *QKVideoPlayerViewTemple::takePlayerLayerView() {
    return std::exchange(m_playerLayerView, nullptr).data();
}

void QKVideoPlayerViewTemple::adoptPlayerLayerView(QKVideoPlayerLayerView *layer) {
    if (!layer || !m_place || !m_playerLayerView)
        return;
    delete m_playerLayerView.data();
    m_playerLayerView = layer;
    layer->waitFor(m_place);
}

void QKVideoPlayerViewTemple::awakeFromNib() {
    initialize();
}

void QKVideoPlayerViewTemple::initialize() {
    if (m_subscribed)
        return;
    m_subscribed = true;
    NotificationBus::shared().subscribe(QString::fromLatin1(kQKNotifyVideoPlayerDurationDidLoad),
                                        this,
                                        [this](const Notification &n) { durationDidLoad(n); });
}

QWidget *QKVideoPlayerViewTemple::createPlayerLayerView() {
    if (QKVideoPlayerLayerView::platformDraws()) {
        // The layer view enters once the engine opens a stream (see waitFor); black till then.
        auto *place = new QWidget(this);
        place->setAttribute(Qt::WA_StyledBackground);
        place->setStyleSheet(QStringLiteral("background: black;"));
        m_place = place;
        m_playerLayerView = new QKVideoPlayerLayerView;
        m_playerLayerView->waitFor(place);
        return place;
    }
    auto *plain = new QWidget(this);
    plain->setAttribute(Qt::WA_StyledBackground);
    plain->setStyleSheet(QStringLiteral("background: black;"));
    return plain;
}
