/*
 * Turns the numeric flags of an update answer into an outcome, with 1 as the only value that means
 * an update exists.
 */
#include "app/UpdateCheckRule.h"

UpdateCheckRule::Outcome
UpdateCheckRule::automaticAnswer(qint64 needUpdate, qint64 forceUpdate,
                                 const QString &updateVersion,
                                 const std::optional<QString> &skippedVersion) {
    if (needUpdate != 1)
        return Outcome::Nothing;
    // If the skipped and offered versions match, forceUpdate 0 yields Nothing and 1 still opens
    // the window.
    if (skippedVersion && forceUpdate == 0 && *skippedVersion == updateVersion)
        return Outcome::Nothing;
    return Outcome::UpdateWindow;
}

UpdateCheckRule::Outcome UpdateCheckRule::manualAnswer(qint64 needUpdate) {
    return needUpdate == 1 ? Outcome::UpdateWindow : Outcome::UpToDateWindow;
}
