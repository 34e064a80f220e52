// Reads every store of the client through the client's own loading code and says what
// each one holds, then, asked to, writes them all over and over with two alternating
// contents, so a test can kill it at any moment:
//   helper_storewriter read    prints one line per store: "<store> <A|B|...>", where
//                              anything but A or B names what was found instead
//   helper_storewriter write   prints the same lines, saves every store with content A, B,
//                              A, prints "ready", then goes on alternating until killed
// The search history cannot be set at once: its content is the last three of a cycle of
// six words, so any three consecutive words of the cycle are a whole content ("A").
#include "BaseKit/utils/DataDiskCache.h"
#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "account/UserPlayRecordVideo.h"
#include "account/VyroTVMyFavorites.h"
#include "account/VyroTVPlayRecords.h"
#include "player/VyroTVWatchedStartTimes.h"
#include "search/VyroTVSearchRecords.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>

namespace {

const QString kSettingsStore = QStringLiteral("settings");
const QString kCacheStore = QStringLiteral("JSONCache");
const QString kCacheKey = QStringLiteral("http://127.0.0.1/v1/template/list?id=1");
const QString kGenerationKey = QStringLiteral("storeWriter/generation");
const QString kPayloadKey = QStringLiteral("storeWriter/payload");
const QStringList kWords = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"};
constexpr int kWatchedVideos = 300;

// The two contents differ in size, so a file cut short or with an old tail shows.
struct Content {
    QString name;
    int records;
    double seconds;
    QString payload;
};

Content content(int generation) {
    if (generation % 2 == 0)
        return {QStringLiteral("A"), 3, 10, QString(8, QLatin1Char('a'))};
    return {QStringLiteral("B"), 400, 20, QString(6000, QLatin1Char('b'))};
}

std::shared_ptr<UserPlayRecordVideo> video(int id, const QString &title) {
    auto v = UserPlayRecordVideo::create();
    v->setVideoId(id);
    v->setTitle(title);
    return v;
}

QJsonObject answer(const Content &c) {
    return {{"err_code", 200}, {"generation", c.name}, {"data", c.payload}};
}

void writeAll(int generation) {
    const Content c = content(generation);

    VyroTVPlayRecords &records = VyroTVPlayRecords::singleton();
    records.clear();
    for (int i = 1; i <= c.records; ++i)
        records.addRecord(video(i, c.name));
    records.save();

    VyroTVMyFavorites &favorites = VyroTVMyFavorites::singleton();
    favorites.clear();
    for (int i = 1; i <= c.records; ++i)
        favorites.addFavorite(video(i, c.name));
    favorites.save();

    VyroTVWatchedStartTimes &watched = VyroTVWatchedStartTimes::singleton();
    for (int i = 0; i < kWatchedVideos; ++i)
        watched.setWatched(QString::number(i), c.seconds);
    watched.save();

    VyroTVSearchRecords::singleton().addRecord(kWords.at(generation % kWords.size()));

    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(c.name, kGenerationKey);
    defaults.setObject(c.payload, kPayloadKey);
    defaults.synchronize();

    JsonDataCache::singleton().saveData(answer(c), kCacheKey);
}

// What a list of records holds: "A" or "B" when it is one of the contents whole.
template <class Store> QString describeRecords(const Store &store) {
    const int count = store.count();
    QString title;
    for (int i = 0; i < count; ++i) {
        const auto v = std::dynamic_pointer_cast<UserPlayRecordVideo>(store.objectAtIndex(i));
        if (!v || (i > 0 && v->title() != title))
            return QStringLiteral("mixed at %1 of %2").arg(i).arg(count);
        title = v->title();
    }
    for (int g : {0, 1})
        if (content(g).name == title && content(g).records == count)
            return title;
    return QStringLiteral("%1 records titled '%2'").arg(count).arg(title);
}

QString describeWatched(const VyroTVWatchedStartTimes &store) {
    if (store.count() != kWatchedVideos)
        return QStringLiteral("%1 positions").arg(store.count());
    const double first = store.startTimeForVideoId(QStringLiteral("0"));
    for (int i = 1; i < kWatchedVideos; ++i)
        if (store.startTimeForVideoId(QString::number(i)) != first)
            return QStringLiteral("mixed at %1").arg(i);
    for (int g : {0, 1})
        if (content(g).seconds == first)
            return content(g).name;
    return QStringLiteral("positions at %1").arg(first);
}

QString describeSearch(const QStringList &words) {
    const int start = kWords.indexOf(words.value(0));
    if (words.size() != VyroTVSearchRecords::Capacity || start < 0)
        return QStringLiteral("[%1]").arg(words.join(','));
    for (int i = 1; i < words.size(); ++i)
        if (words.at(i) != kWords.at((start + i) % kWords.size()))
            return QStringLiteral("[%1]").arg(words.join(','));
    return QStringLiteral("A");
}

QString describeSettings(UserDefaults &defaults) {
    const QString name = defaults.stringForKey(kGenerationKey);
    const QString payload = defaults.stringForKey(kPayloadKey);
    for (int g : {0, 1})
        if (content(g).name == name && content(g).payload == payload)
            return name;
    return QStringLiteral("generation '%1' with %2 payload characters")
        .arg(name)
        .arg(payload.size());
}

QString describeCache(const QVariant &cached) {
    if (!cached.isValid())
        return QStringLiteral("miss");
    for (int g : {0, 1})
        if (cached == QVariant(answer(content(g))))
            return content(g).name;
    return QStringLiteral("another answer of type %1").arg(QString::fromLatin1(cached.typeName()));
}

void say(const QString &store, const QString &state) {
    std::printf("%s %s\n", qPrintable(store), qPrintable(state));
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VyroTV"));
    const QString mode = app.arguments().value(1);
    if (mode != QLatin1String("read") && mode != QLatin1String("write"))
        return 2;
    say(VyroTVPlayRecords::FileName, describeRecords(VyroTVPlayRecords::singleton()));
    say(VyroTVMyFavorites::FileName, describeRecords(VyroTVMyFavorites::singleton()));
    say(VyroTVWatchedStartTimes::FileName, describeWatched(VyroTVWatchedStartTimes::singleton()));
    say(VyroTVSearchRecords::FileName,
        describeSearch(VyroTVSearchRecords::singleton().getSearchRecords()));
    say(kSettingsStore, describeSettings(UserDefaults::standardUserDefaults()));
    say(kCacheStore, describeCache(JsonDataCache::singleton().loadFromDiskWithKey(kCacheKey)));
    std::fflush(stdout);
    if (mode == QLatin1String("read"))
        return 0;

    // Three rounds fill the search history.
    int generation = 0;
    while (generation < VyroTVSearchRecords::Capacity)
        writeAll(generation++);
    std::puts("ready");
    std::fflush(stdout);
    for (;; ++generation)
        writeAll(generation);
}
