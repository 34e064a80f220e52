#include "player/QKVideoPlayerViewTemple.h"

#include "player/QKVideoPlayer.h"

QKVideoPlayerViewTemple::QKVideoPlayerViewTemple(QWidget *parent) : QWidget(parent) {}

QKVideoPlayerViewTemple::~QKVideoPlayerViewTemple() {
    NotificationBus::shared().unsubscribeAll(this);
    // Kept for the next screen, or deleted (also one that never entered its place, which
    // is no child of ours).
    QKVideoPlayerLayerView::release(m_playerLayerView);
}

void QKVideoPlayerViewTemple::setLayerViewsAside(QWidget *screen) {
    if (!screen)
        return;
    // Not a meta-object class of its own: found among the widgets by its C++ type.
    for (QWidget *widget : screen->findChildren<QWidget *>())
        if (auto *view = dynamic_cast<QKVideoPlayerViewTemple *>(widget);
            view && QKVideoPlayerLayerView::keepAsSpare(view->m_playerLayerView))
            view->m_playerLayerView = nullptr;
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
        QKVideoPlayerLayerView *layer = QKVideoPlayerLayerView::takeSpare();
        if (!layer)
            layer = new QKVideoPlayerLayerView;
        layer->waitFor(place);
        setPlayerLayerView(layer);
        return place;
    }
    auto *plain = new QWidget(this);
    plain->setAttribute(Qt::WA_StyledBackground);
    plain->setStyleSheet(QStringLiteral("background: black;"));
    return plain;
}
