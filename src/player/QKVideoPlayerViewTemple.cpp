#include "player/QKVideoPlayerViewTemple.h"

#include "player/QKVideoPlayer.h"

#include <QGuiApplication>

QKVideoPlayerViewTemple::QKVideoPlayerViewTemple(QWidget *parent) : QWidget(parent) {}

QKVideoPlayerViewTemple::~QKVideoPlayerViewTemple() {
    NotificationBus::shared().unsubscribeAll(this);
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
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
        auto *layer = new QKVideoPlayerLayerView(this);
        setPlayerLayerView(layer);
        return layer;
    }
    auto *plain = new QWidget(this);
    plain->setAttribute(Qt::WA_StyledBackground);
    plain->setStyleSheet(QStringLiteral("background: black;"));
    return plain;
}
