/*
 * Reads and writes one integer preference in the user defaults through a single shared instance,
 * and reports a fixed version string.
 */
#include "player/VyroPlayer.h"

#include "BaseKit/utils/UserDefaults.h"

namespace {
constexpr char kDefineKey[] = "zelk_define_flag";
constexpr char kVersion[] = "1.3.151021";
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
    const int define =
        UserDefaults::standardUserDefaults().objectForKey(QString::fromLatin1(kDefineKey)).toInt(&ok);
    // A missing or non-numeric value fails the conversion and gives 1, while a stored 0 converts
    // and is returned as 0.
    return ok ? define : 1;
}

void VyroPlayer::setVyroDefine(int define) {
    UserDefaults::standardUserDefaults().setInteger(define, QString::fromLatin1(kDefineKey));
    UserDefaults::standardUserDefaults().synchronize();
}
