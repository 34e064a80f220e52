// What the control-bar tests share: a delegate and a main-window access that record what
// a bar asks of them, definition lists, and a host window for a bar.
#pragma once

#include "platform/KeyEventInfo.h"
#include "platform/NotificationBus.h"
#include "player/ControlViewDelegate.h"
#include "player/VideoSource.h"
#include "uikit/MainWindowAccess.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QWidget>

struct ControlRecorder : QObject, ControlViewDelegate {
    QList<qint64> codes;
    QList<double> finished;
    QList<qint32> defines;
    void controlViewClickButton(qint64 code) override { codes << code; }
    void controlViewSliderFinished(double seconds) override { finished << seconds; }
    void controlViewChoiceDefine(qint32 definition) override { defines << definition; }
    void clear() {
        codes.clear();
        finished.clear();
        defines.clear();
    }
};

struct RecordingAccess : MainWindowAccess {
    int fullScreenToggles = 0;
    bool searchBoxFocused = false;
    bool isSearchBoxFirstResponder() const override { return searchBoxFocused; }
    void toggleFullScreen() override { ++fullScreenToggles; }
};

inline QList<std::shared_ptr<VideoSource>> definitionList(const QStringList &names) {
    QList<std::shared_ptr<VideoSource>> list;
    int definition = 1;
    for (const QString &name : names) {
        auto source = std::make_shared<VideoSource>();
        source->setName(name);
        source->setDefinition(definition++);
        list << source;
    }
    return list;
}

// The key as the main window re-posts it.
inline void postKey(const char *notification, int key, bool autoRepeat = false) {
    KeyEventInfo info;
    info.key = key;
    info.isAutoRepeat = autoRepeat;
    NotificationBus::shared().post(QString::fromLatin1(notification), QVariant::fromValue(info));
}

inline void pressKey(int key, bool autoRepeat = false) {
    postKey(MainWindowAccess::kKeyDownNotification, key, autoRepeat);
}

inline void releaseKey(int key, bool autoRepeat = false) {
    postKey(MainWindowAccess::kKeyUpNotification, key, autoRepeat);
}

// A frameless window, as the main window is, holding the bar over its whole area.
inline QWidget *makeHost(QWidget *bar, QSize size = QSize(800, 450)) {
    auto *host = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
    host->resize(size);
    bar->setParent(host);
    bar->setGeometry(QRect(QPoint(0, 0), size));
    return host;
}
