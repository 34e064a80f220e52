// What an accepted update-check answer leads to: the automatic check after start-up
// respects the version the user asked not to be reminded of unless the update is forced;
// the user's own check always offers a newer version and otherwise says "up to date".
#pragma once

#include <QString>

#include <optional>

class UpdateCheckRule {
public:
    enum class Outcome { Nothing, UpdateWindow, UpToDateWindow };

    static Outcome automaticAnswer(qint64 needUpdate, qint64 forceUpdate,
                                   const QString &updateVersion,
                                   const std::optional<QString> &skippedVersion);
    static Outcome manualAnswer(qint64 needUpdate);
};
