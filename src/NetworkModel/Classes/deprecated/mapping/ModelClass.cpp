/*
 * Holds the process-wide register of model classes and gives each class its property slots and its
 * mapping table. Constructing a class lays out its slots on top of its base's, so the base must
 * exist first, and then enters it by name here and with the archiver. The mapping table is built
 * later, on first request, under a lock shared by all classes.
 */
#include "NetworkModel/Classes/deprecated/mapping/ModelClass.h"

#include "BaseKit/utils/KeyedArchiver.h"
#include "NetworkModel/Classes/deprecated/mapping/DynamicCodingJsonData.h"

#include <QMutex>

#include <algorithm>

namespace {

struct ClassRegistry {
    QMutex mutex;
    QHash<QString, const ModelClass *> classes;
};

// A function-local static, so classes registering from static initializers in other source files
// find it constructed whatever the order.
ClassRegistry &classRegistry() {
    static ClassRegistry r;
    return r;
}

// Tables are built under one process-wide lock: a builder asks for other classes'
// tables (recursively, on the same thread), and other threads wait for the result.
QRecursiveMutex &tableBuildMutex() {
    static QRecursiveMutex m;
    return m;
}

} // namespace

ModelClass::ModelClass(QString name, const ModelClass *base, QList<ModelProperty> own,
                       Factory factory, MappingBuilder builder, AutoMappingHooks hooks)
    : m_name(std::move(name)), m_base(base), m_own(std::move(own)), m_factory(std::move(factory)),
      m_builder(std::move(builder)), m_hooks(std::move(hooks)) {
    // New properties are numbered after the base's slots: over a base with 3 slots, a class
    // declaring one inherited name and two new ones gets 3 and 4 for the new ones, and a slot
    // count of 5.
    int slot = 0;
    if (m_base) {
        m_allProperties = m_base->m_allProperties;
        slot = m_base->m_slotCount;
    }
    for (ModelProperty &p : m_own) {
        // A property redeclared by a subclass keeps its base's storage.
        auto inherited = m_allProperties.constFind(p.name);
        p.slot = inherited != m_allProperties.cend() ? inherited->slot : slot++;
        m_allProperties.insert(p.name, p);
        m_propertyNames.append(p.name);
    }
    m_slotCount = slot;
    if (m_base)
        for (const QString &n : m_base->m_propertyNames)
            if (!m_propertyNames.contains(n))
                m_propertyNames.append(n);

    {
        ClassRegistry &r = classRegistry();
        QMutexLocker locker(&r.mutex);
        // A later class of the same name replaces the earlier one.
        r.classes.insert(m_name, this);
    }
    const Factory f = m_factory;
    KeyedArchiver::registerClass(m_name, [f]() -> ArchivablePtr { return f(); });
}

// The pointer leads into the class's own hash, which is not changed after construction.
const ModelProperty *ModelClass::property(const QString &name) const {
    auto it = m_allProperties.constFind(name);
    return it == m_allProperties.cend() ? nullptr : &*it;
}

int ModelClass::slotOf(const QString &name) const {
    const ModelProperty *p = property(name);
    return p ? p->slot : -1;
}

bool ModelClass::inherits(const ModelClass &other) const {
    for (const ModelClass *c = this; c; c = c->m_base)
        if (c == &other)
            return true;
    return false;
}

const ModelClass *ModelClass::named(const QString &name) {
    ClassRegistry &r = classRegistry();
    QMutexLocker locker(&r.mutex);
    return r.classes.value(name);
}

QList<const ModelClass *> ModelClass::registered() {
    ClassRegistry &r = classRegistry();
    QMutexLocker locker(&r.mutex);
    QList<const ModelClass *> classes = r.classes.values();
    std::sort(classes.begin(), classes.end(),
              [](const ModelClass *a, const ModelClass *b) { return a->name() < b->name(); });
    return classes;
}

std::shared_ptr<RestObjectMapping> ModelClass::restObjectMapping() const {
    if (m_ready.load(std::memory_order_acquire))
        return m_mapping;
    if (!m_builder)
        return nullptr;
    QMutexLocker locker(&tableBuildMutex());
    // Another thread may have finished the table while this one waited for the lock.
    if (m_ready.load(std::memory_order_acquire))
        return m_mapping;
    // Only the building thread can get here, as the lock is recursive. It receives the unfinished
    // table, or null if noteTableCreated() has not run yet.
    if (m_building) // asked again while its own table is being built
        return m_inProgress;
    m_building = true;
    std::shared_ptr<RestObjectMapping> table = m_builder(*this);
    m_mapping = table;
    m_inProgress.reset();
    m_building = false;
    // Set last: the release store makes m_mapping visible to readers that skip the lock after
    // their acquire load.
    m_ready.store(true, std::memory_order_release);
    return m_mapping;
}

void ModelClass::noteTableCreated(const std::shared_ptr<RestObjectMapping> &table) const {
    QMutexLocker locker(&tableBuildMutex());
    // Only the first table noted during a build is kept; later ones do not replace it.
    if (m_building && !m_inProgress)
        m_inProgress = table;
}
