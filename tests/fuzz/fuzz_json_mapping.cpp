// An API answer of arbitrary bytes, parsed and mapped onto one registered model class (the
// first byte picks the class, in name order), then archived and read back as the answer
// cache does. A bad answer must give a mapping error, never a crash; a mapped one must
// archive, and its archive must read back to an object that archives to the same bytes.
// Bytes the tape reader takes must be JSON to Qt's parser too, read alike value for value,
// and map alike through the tape and through Qt's document.
//
// VYRO_FUZZ_LIST_CLASSES=1 prints the classes with their selector bytes and exits.
#include "FuzzSupport.h"

#include "../NetworkModel/JsonTestSupport.h"

#include "BaseKit/utils/KeyedArchiver.h"
#include "NetworkModel/Classes/deprecated/mapping/ModelClass.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
const QList<const ModelClass *> &mappedClasses() {
    static const QList<const ModelClass *> classes = [] {
        QList<const ModelClass *> found;
        for (const ModelClass *cls : ModelClass::registered())
            if (cls->answersMapping())
                found.append(cls);
        return found;
    }();
    return classes;
}
QByteArray archiveOf(const std::shared_ptr<DynamicCodingJsonData> &object) {
    return KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(object)));
}

// The classes whose new instances carry the time they were made (a play record's save
// time): two mappings of one answer a moment apart archive apart there.
const QList<QByteArray> &stampedClasses() {
    static const QList<QByteArray> stamped = [] {
        QList<QByteArray> found;
        for (const ModelClass *cls : ModelClass::registered()) {
            const QByteArray first = archiveOf(cls->create());
            QThread::msleep(2);
            if (archiveOf(cls->create()) != first)
                found.append(cls->name().toUtf8());
        }
        return found;
    }();
    return stamped;
}

bool holdsStampedClass(const QByteArray &archive) {
    return std::any_of(stampedClasses().cbegin(), stampedClasses().cend(),
                       [&](const QByteArray &name) { return archive.contains(name); });
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzzStartUp(argc, argv);
    const auto &classes = mappedClasses();
    if (classes.isEmpty() || classes.size() > 256)
        fuzzFail("between 1 and 256 model classes with a mapping table", __FILE__, __LINE__);
    if (qEnvironmentVariableIsSet("VYRO_FUZZ_LIST_CLASSES")) {
        for (qsizetype i = 0; i < classes.size(); ++i)
            std::printf("%d %s\n", int(i), qPrintable(classes.at(i)->name()));
        std::exit(0);
    }
    stampedClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const auto &classes = mappedClasses();
    const ModelClass &cls = *classes.at(data[0] % classes.size());
    const std::shared_ptr<RestObjectMapping> table = cls.restObjectMapping();
    FUZZ_CHECK(table);

    const QByteArray payload = fuzzPayload(data, size);
    const MappingResult mapped = table->mapData(payload);
    if (const auto tape = JsonTape::read(payload)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
        FUZZ_CHECK(error.error == QJsonParseError::NoError);
        const QJsonValue root =
            document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        FUZZ_CHECK(typedJson(tape->jsonValue(JsonTape::root())) == typedJson(root));
        const MappingResult viaDocument = table->_processObject(root);
        FUZZ_CHECK(viaDocument.error == mapped.error);
        FUZZ_CHECK(bool(viaDocument.object) == bool(mapped.object));
        if (mapped.object) {
            const QByteArray fromTape = archiveOf(mapped.object);
            if (!holdsStampedClass(fromTape))
                FUZZ_CHECK(archiveOf(viaDocument.object) == fromTape);
        }
    }
    if (mapped.failed()) {
        FUZZ_CHECK(!mapped.object);
        return 0;
    }
    if (!mapped.object)
        return 0;
    FUZZ_CHECK(mapped.object->modelClass().inherits(cls));
    const QVariant object = QVariant::fromValue(ArchivablePtr(mapped.object));
    fuzzReadEveryValue(object);

    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(object);
    FUZZ_CHECK(!archive.isEmpty());
    const QVariant back = KeyedArchiver::unarchiveObjectWithData(archive);
    FUZZ_CHECK(back.value<ArchivablePtr>());
    FUZZ_CHECK(KeyedArchiver::archivedDataWithRootObject(back) == archive);
    return 0;
}
