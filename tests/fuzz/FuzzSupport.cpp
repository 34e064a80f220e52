#include "FuzzSupport.h"

#include "NetworkModel/Classes/deprecated/mapping/DynamicCodingJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonPageableData.h"
#include "NetworkModel/Classes/deprecated/mapping/ModelValue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {
QTemporaryDir *scratch = nullptr;

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace

void fuzzStartUp(int *argc, char ***argv, void (*writeSeeds)(const QString &folder)) {
    // The stores write atomically, through a new file each time: in memory that costs
    // little, on a busy disk it was most of the run.
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                             ? QStringLiteral("/dev/shm")
                             : QDir::tempPath();
    scratch = new QTemporaryDir(base + QStringLiteral("/vyro-fuzz-XXXXXX"));
    if (!scratch->isValid())
        fuzzFail("a scratch folder", __FILE__, __LINE__);
    // The stores and the answer cache find their folders below HOME, as in the client.
    const QByteArray home = QFile::encodeName(scratch->path());
    qputenv("HOME", home);
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_STATE_HOME", home + "/.local/state");
    // The stores warn about every damaged file; millions of inputs would drown the report.
    if (!qEnvironmentVariableIsSet("VYRO_FUZZ_VERBOSE"))
        qInstallMessageHandler(dropMessage);
    static int appArgc = 1;
    static char *appArgv[] = {(*argv)[0], nullptr};
    (void)argc;
    new QCoreApplication(appArgc, appArgv);
    QCoreApplication::setApplicationName(QStringLiteral("VyroTV"));
    // A normal exit removes the folder; after a crash it stays for a look.
    std::atexit([] { delete scratch; });
    const QString seeds = qEnvironmentVariable("VYRO_FUZZ_WRITE_SEEDS");
    if (writeSeeds && !seeds.isEmpty()) {
        writeSeeds(seeds);
        std::exit(0);
    }
}

QString fuzzScratchPath(const QString &name) {
    return scratch->filePath(name);
}

QByteArray fuzzPayload(const uint8_t *data, size_t size) {
    if (size < 2)
        return QByteArray("");
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
}

namespace {
void readEveryValue(const ModelValue &value, int depth) {
    if (depth > 64)
        return;
    (void)value.isNull();
    (void)value.isNumber();
    (void)value.text();
    (void)value.integer();
    (void)value.number();
    (void)value.flag();
    (void)value.texts();
    if (auto object = std::dynamic_pointer_cast<DynamicCodingJsonData>(value.archivable())) {
        (void)object->isValid();
        for (const QString &name : object->properties())
            readEveryValue(ModelValue(object->valueForKey(name)), depth + 1);
    }
    // What a list screen does with a page: ask for the next one, merge it at either end.
    if (auto page = value.object<MacJsonPageableData>()) {
        (void)page->currentPage();
        (void)page->collectKeys();
        (void)page->objectAtIndex(page->count() - 1);
        if (auto merged = page->mutableCopy()) {
            merged->pushBack(page);
            merged->pushFront(page);
            (void)merged->currentPage();
            FUZZ_CHECK(merged->count() >= page->count());
        }
    }
    const qint64 count = value.count();
    for (qint64 i = 0; i < count; ++i)
        readEveryValue(value.at(i), depth + 1);
    (void)value.at(count);
    (void)value.at(-1);
    if (value.variant().typeId() == QMetaType::QVariantList)
        for (const QVariant &element : value.variant().toList())
            readEveryValue(ModelValue(element), depth + 1);
    if (value.variant().typeId() == QMetaType::QVariantMap)
        for (const QVariant &element : value.variant().toMap())
            readEveryValue(ModelValue(element), depth + 1);
}
} // namespace

void fuzzReadEveryValue(const QVariant &value) {
    readEveryValue(ModelValue(value), 0);
}

void fuzzWriteSeed(const QString &folder, const QString &name, uint8_t selector,
                   const QByteArray &payload) {
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char *>(&selector), 1) != 1 ||
        file.write(payload) != payload.size())
        fuzzFail("writing a seed", __FILE__, __LINE__);
}

void fuzzFail(const char *what, const char *file, int line) {
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
    std::fflush(stderr);
    std::abort();
}
