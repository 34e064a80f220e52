// An API answer of arbitrary bytes, parsed and mapped onto one registered model class (the
// first byte picks the class, in name order), then archived and read back as the answer
// cache does. A bad answer must give a mapping error, never a crash; a mapped one must
// archive, and its archive must read back to an object that archives to the same bytes.
//
// VYRO_FUZZ_LIST_CLASSES=1 prints the classes with their selector bytes and exits.
#include "FuzzSupport.h"

#include "BaseKit/utils/KeyedArchiver.h"
#include "NetworkModel/Classes/deprecated/mapping/ModelClass.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const auto &classes = mappedClasses();
    const ModelClass &cls = *classes.at(data[0] % classes.size());
    const std::shared_ptr<RestObjectMapping> table = cls.restObjectMapping();
    FUZZ_CHECK(table);

    const MappingResult mapped = table->mapData(fuzzPayload(data, size));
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
