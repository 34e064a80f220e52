#include "player/PlayerViewController.h"

#include "player/LiveViewController.h"
#include "player/PlayerDefaultViewController.h"
#include "player/VideoViewController.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
template <class T> T *currentAs(const CocoaBaseViewController *tab) {
    return dynamic_cast<T *>(tab->childVCByIndex(0));
}
} // namespace

VideoViewController *PlayerViewController::videoViewController() const {
    return currentAs<VideoViewController>(this);
}

PlayerDefaultViewController *PlayerViewController::playerDefaultViewController() const {
    return currentAs<PlayerDefaultViewController>(this);
}

LiveViewController *PlayerViewController::liveViewController() const {
    return currentAs<LiveViewController>(this);
}

QWidget *PlayerViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("PlayerViewController"));
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor(20, 20, 20));
    palette.setColor(QPalette::WindowText, QColor(153, 153, 153));
    view->setPalette(palette);
    auto *label = new QLabel(QStringLiteral("暂无播放内容"), view);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(label);
    return view;
}

void PlayerViewController::switchVideoViewController(const QString &videoId) {
    m_requestedVideoId = videoId;
}

void PlayerViewController::switchLiveViewController(qint64 liveId, qint64 cameraId) {
    m_requestedLive = {liveId, cameraId};
}
