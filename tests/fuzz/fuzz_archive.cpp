// Arbitrary bytes as a store's file: the first byte picks the store ("PlayRecords3.db",
// "Watched.db", "SearchRecords.db", "Favorites3.db" or an answer-cache entry), the rest
// is the file. A damaged file must open as an empty or partial store, never crash; what
// the store then saves must read back and save to the same bytes. Every input also goes
// through the codec alone: its two readers agree, what it decodes must encode, and that
// encoding is stable.
//
// VYRO_FUZZ_WRITE_SEEDS=<folder> writes a seed per store, each a file the store itself
// saved, and exits.
#include "FuzzSupport.h"

#include "BaseKit/utils/KeyedArchiver.h"
#include "NetworkModel/Classes/deprecated/mapping/DynamicCodingJsonData.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "account/UserPlayRecordVideo.h"
#include "account/VyroTVMyFavorites.h"
#include "account/VyroTVPlayRecords.h"
#include "player/VyroTVWatchedStartTimes.h"
#include "search/VyroTVSearchRecords.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdlib>

namespace {

enum Store : uint8_t { PlayRecords, Watched, SearchRecords, Favorites, AnswerCache, StoreCount };

const QString AnswerKey = QStringLiteral("http://127.0.0.1/v1/channel/getTemplate?channelId=1");

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzzFail("writing the store's file", __FILE__, __LINE__);
}

// Opens the store over `path`, saves it and gives what it wrote.
QByteArray openAndSave(Store store, const QString &path) {
    bool saved = false;
    switch (store) {
    case PlayRecords:
        saved = VyroTVPlayRecords(path).save();
        break;
    case Watched:
        saved = VyroTVWatchedStartTimes(path).save();
        break;
    case SearchRecords:
        saved = VyroTVSearchRecords(path).save();
        break;
    case Favorites:
        saved = VyroTVMyFavorites(path).save();
        break;
    default:
        break;
    }
    FUZZ_CHECK(saved);
    return readFile(path);
}

void checkCodec(const QByteArray &bytes) {
    const QVariant decoded = KeyedArchiver::unarchiveObjectWithData(bytes);
    // Read from its bytes or through a QCborValue tree, an archive gives one result.
    const QVariant throughTree = KeyedArchiver::unarchiveCborObjectWithData(bytes);
    FUZZ_CHECK(decoded.isValid() == throughTree.isValid());
    if (!decoded.isValid())
        return;
    FUZZ_CHECK(KeyedArchiver::archivedDataWithRootObject(decoded) ==
               KeyedArchiver::archivedDataWithRootObject(throughTree));
    fuzzReadEveryValue(decoded);
    const QByteArray once = KeyedArchiver::archivedDataWithRootObject(decoded);
    FUZZ_CHECK(!once.isEmpty());
    const QByteArray twice =
        KeyedArchiver::archivedDataWithRootObject(KeyedArchiver::unarchiveObjectWithData(once));
    FUZZ_CHECK(once == twice);
}

void checkAnswerCache(const QByteArray &bytes) {
    // A fresh cache each time: the memory copy of an earlier input must not answer.
    JsonDataCache cache(QStringLiteral("VyroTV/JSONCache"));
    const QString path = cache.cachePathForKey(AnswerKey);
    writeFile(path, bytes);
    const QVariant answer = cache.loadFromDiskWithKey(AnswerKey);
    if (!answer.isValid())
        return;
    // An answer read from the cache is compared with the next fresh answer and saved again.
    FUZZ_CHECK(cache.saveData(answer, AnswerKey));
    FUZZ_CHECK(!cache.needUpdateCacheWithData(answer, AnswerKey));
    JsonDataCache again(QStringLiteral("VyroTV/JSONCache"));
    FUZZ_CHECK(KeyedArchiver::archivedDataWithRootObject(again.loadFromDiskWithKey(AnswerKey)) ==
               readFile(path));
}

void writeSeeds(const QString &folder) {
    const QString path = fuzzScratchPath(QStringLiteral("seed.db"));
    {
        VyroTVPlayRecords records(path);
        for (int id : {7, 12, 7}) {
            auto record = UserPlayRecordVideo::create();
            record->setVideoId(id);
            record->setTitle(QStringLiteral("Video %1").arg(id));
            record->setPlayTime(QStringLiteral("95"));
            record->setDuration(QStringLiteral("1800"));
            record->setIsEnd(0);
            records.addRecord(record);
        }
        FUZZ_CHECK(records.save());
        fuzzWriteSeed(folder, QStringLiteral("play-records"), PlayRecords, readFile(path));
    }
    {
        QFile::remove(path);
        VyroTVWatchedStartTimes watched(path);
        watched.setWatched(QStringLiteral("7"), 95.5);
        watched.setWatched(QStringLiteral("12"), 3);
        FUZZ_CHECK(watched.save());
        fuzzWriteSeed(folder, QStringLiteral("watched"), Watched, readFile(path));
    }
    {
        QFile::remove(path);
        VyroTVSearchRecords searches(path);
        searches.addRecord(QStringLiteral("news"));
        searches.addRecord(QStringLiteral("电影"));
        fuzzWriteSeed(folder, QStringLiteral("search-records"), SearchRecords, readFile(path));
    }
    {
        QFile::remove(path);
        VyroTVMyFavorites favorites(path);
        auto entry = UserPlayRecordVideo::create();
        entry->setVideoId(31);
        entry->setTitle(QStringLiteral("A favourite"));
        favorites.addFavorite(entry);
        FUZZ_CHECK(favorites.save());
        fuzzWriteSeed(folder, QStringLiteral("favorites"), Favorites, readFile(path));
    }
    {
        // A fresh object of every model class, so fuzzing starts from every class's name.
        QVariantList every;
        for (const ModelClass *cls : ModelClass::registered())
            every.append(QVariant::fromValue(ArchivablePtr(cls->create())));
        const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(every);
        FUZZ_CHECK(!archive.isEmpty());
        fuzzWriteSeed(folder, QStringLiteral("every-model-class"), AnswerCache, archive);
    }
    {
        JsonDataCache cache(QStringLiteral("VyroTV/JSONCache"));
        const QVariant answer =
            QVariantList{QJsonObject{{QStringLiteral("name"), QStringLiteral("row")},
                                     {QStringLiteral("items"), QJsonArray{1, 2.5, true}}},
                         QVariant::fromValue(ArchivablePtr(UserPlayRecordVideo::create()))};
        FUZZ_CHECK(cache.saveData(answer, AnswerKey));
        fuzzWriteSeed(folder, QStringLiteral("answer-cache"), AnswerCache,
                      readFile(cache.cachePathForKey(AnswerKey)));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzzStartUp(argc, argv, writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const auto store = Store(data[0] % StoreCount);
    const QByteArray bytes = fuzzPayload(data, size);
    checkCodec(bytes);
    if (store == AnswerCache) {
        checkAnswerCache(bytes);
        return 0;
    }
    const QString path = fuzzScratchPath(QStringLiteral("store.db"));
    writeFile(path, bytes);
    const QByteArray saved = openAndSave(store, path);
    FUZZ_CHECK(!saved.isEmpty());
    FUZZ_CHECK(openAndSave(store, path) == saved);
    return 0;
}
