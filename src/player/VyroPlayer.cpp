#include "player/VyroPlayer.h"

#include <QSettings>

namespace {
constexpr char kDefineKey[] = "zelk_define_flag";
constexpr char kVersion[] = "1.3.151021";

// The user defaults, until the shared wrapper is in place.
QSettings &userDefaults() {
    static QSettings settings;
    return settings;
}
} // namespace

VyroPlayer &VyroPlayer::shareInstance() {
    static VyroPlayer instance;
    return instance;
}

QString VyroPlayer::currentVersion() {
    return QString::fromLatin1(kVersion);
}

int VyroPlayer::getVyroDefine() const {
    bool ok = false;
    const int define = userDefaults().value(QString::fromLatin1(kDefineKey)).toInt(&ok);
    return ok ? define : 1;
}

void VyroPlayer::setVyroDefine(int define) {
    userDefaults().setValue(QString::fromLatin1(kDefineKey), define);
    userDefaults().sync();
}
