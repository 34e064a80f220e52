// Reads back every store the client left in its home (HOME and the XDG folders of this
// process's environment) through the client's own loading code, and prints one line per
// file: "ok <file>", "unreadable <file>", or "unchecked <file>" for a file that is no
// store. Exits 1 when a store cannot be read. A list store that loads empty is readable
// only when its file is what the store itself writes for no entries.
#include "BaseKit/utils/DataDiskCache.h"
#include "BaseKit/utils/KeyedArchiver.h"
#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "account/VyroTVMyFavorites.h"
#include "account/VyroTVPlayRecords.h"
#include "player/VyroTVWatchedStartTimes.h"
#include "search/VyroTVSearchRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the store over `path` can be read: it loads entries, or its file is the one an
// empty store of that kind writes.
template <class Store> bool readable(const QString &path, const std::function<int(Store &)> &count) {
    Store loaded(path);
    if (count(loaded) > 0)
        return true;
    QTemporaryDir scratch;
    const QString emptyPath = scratch.filePath(QStringLiteral("empty"));
    Store empty(emptyPath);
    empty.save();
    return contents(emptyPath) == contents(path);
}

bool readableStore(const QString &path) {
    const QString name = QFileInfo(path).fileName();
    if (name == VyroTVPlayRecords::FileName)
        return readable<VyroTVPlayRecords>(path, [](auto &s) { return s.count(); });
    if (name == VyroTVMyFavorites::FileName)
        return readable<VyroTVMyFavorites>(path, [](auto &s) { return s.count(); });
    if (name == VyroTVWatchedStartTimes::FileName)
        return readable<VyroTVWatchedStartTimes>(path, [](auto &s) { return s.count(); });
    return readable<VyroTVSearchRecords>(
        path, [](auto &s) { return int(s.getSearchRecords().size()); });
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VyroTV"));
    const QStringList listStores{VyroTVPlayRecords::FileName, VyroTVMyFavorites::FileName,
                                 VyroTVWatchedStartTimes::FileName, VyroTVSearchRecords::FileName};
    int unreadable = 0;
    const auto say = [&unreadable](const char *verdict, const QString &path) {
        if (qstrcmp(verdict, "unreadable") == 0)
            ++unreadable;
        std::printf("%s %s\n", verdict, qPrintable(path));
    };

    const QString settings = UserDefaults::standardUserDefaults().filePath();
    if (QFile::exists(settings))
        say(QSettings(settings, QSettings::IniFormat).status() == QSettings::NoError
                ? "ok"
                : "unreadable",
            settings);

    const QString caches = DataDiskCache::processCachePath();
    const QString answers = QDir(caches).filePath(QLatin1String(JsonDataCache::kFolderName));
    QDirIterator files(caches, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (QFileInfo(path).absolutePath() == answers) {
            const QVariant answer = KeyedArchiver::unarchiveObjectWithFile(path);
            say(answer.isValid() && !answer.isNull() ? "ok" : "unreadable", path);
        } else if (listStores.contains(QFileInfo(path).fileName())) {
            say(readableStore(path) ? "ok" : "unreadable", path);
        } else {
            say("unchecked", path);
        }
    }
    std::fflush(stdout);
    return unreadable > 0 ? 1 : 0;
}
