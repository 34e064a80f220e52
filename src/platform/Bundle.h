// The application bundle's resources: a folder beside the executable ("resources"), else
// the installed tree's data folder ("../share/vyrotv" from the executable's), or the folder
// named by VYROTV_BUNDLE_DIR, which tests and the demo use to supply their own lists.
#pragma once

#include <QString>

class Bundle {
public:
    static constexpr const char *kBundleDirEnv = "VYROTV_BUNDLE_DIR";
    static constexpr const char *kResourcesFolder = "resources";

    static QString resourcePath();
    // The resource "<name>.<type>" in the bundle, or an empty text when there is none.
    static QString pathForResource(const QString &name, const QString &type);
};
