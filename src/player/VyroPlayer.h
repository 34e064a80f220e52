// The player facade: its version and the preferred definition kept in the user
// defaults.
#pragma once

#include <QString>

class VyroPlayer {
public:
    static VyroPlayer &shareInstance();
    static QString currentVersion();

    // The preferred definition, 1 when none is stored.
    int getVyroDefine() const;
    void setVyroDefine(int define);

    void clearAllCache() {}
    void clear() {}
    void openADCache(bool) {}

private:
    VyroPlayer() = default;
};
