/*
 * Keeps one derived mapping table per model class, keyed by the address of its ModelClass, and
 * builds it on first request. makeObjectMapping() looks in the dictionary, builds the table
 * without holding the lock, then looks again before storing it.
 */
#include "NetworkModel/Classes/deprecated/mapping/RestAutoMappingObject.h"

#include "NetworkModel/Classes/deprecated/mapping/RestAutoMappingUtils.h"

#include <QMutex>

VYRO_MODEL_IMPL(RestAutoMappingObject)

namespace {

struct AutomaticTables {
    QMutex mutex;
    QHash<const ModelClass *, std::shared_ptr<RestObjectMapping>> tables;
};

// A function-local static is created on first use, and C++ guarantees that this happens once even
// when several threads arrive together.
AutomaticTables &automaticTables() {
    static AutomaticTables t;
    return t;
}

} // namespace

std::shared_ptr<RestObjectMapping>
RestAutoMappingObject::automaticMappingForClass(const ModelClass &cls) {
    AutomaticTables &t = automaticTables();
    QMutexLocker locker(&t.mutex);
    return t.tables.value(&cls);
}

std::shared_ptr<RestObjectMapping>
RestAutoMappingObject::makeObjectMapping(const ModelClass &self) {
    if (auto found = automaticMappingForClass(self))
        return found;
    // Built outside the dictionary's lock: building asks for child tables.
    const AutoMappingHooks &hooks = self.autoMappingHooks();
    auto table = RestAutoMappingUtils::autoMappingClass(
        self, hooks.classPrefix, hooks.trimId, hooks.manyPostfix, hooks.onePropertyAsEmptyMapping);
    AutomaticTables &t = automaticTables();
    QMutexLocker locker(&t.mutex);
    auto it = t.tables.constFind(&self);
    // Another thread may have stored a table while this one was being built. The stored one wins
    // and the new one is dropped, so callers share a single table.
    if (it != t.tables.cend())
        return *it;
    t.tables.insert(&self, table);
    return table;
}
