// What the mapping and the archive know of a model class: its name, its base, the
// properties it declares (in order, with a kind), a factory, and its mapping table,
// built once on first request and safe to ask for from any thread.
#pragma once

#include <QHash>
#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class DynamicCodingJsonData;
class RestObjectMapping;

enum class PropertyKind {
    Text,    // a text
    Number,  // a number
    List,    // a list (a JSON list or a lock-protected list of models)
    Object,  // a model object of a named class
    Any,     // an object of any class
    Flag,    // a scalar boolean
    Integer, // a scalar integer
};

struct ModelProperty {
    QString name;
    PropertyKind kind = PropertyKind::Any;
    QString className; // for Object: the model class it holds
    int slot = -1;     // where instances keep its value
    bool isScalar() const { return kind == PropertyKind::Flag || kind == PropertyKind::Integer; }
};

// The hooks of the automatic table (RestAutoMappingObject).
struct AutoMappingHooks {
    QString classPrefix;
    bool trimId = false;
    QString manyPostfix = QStringLiteral("s");
    bool onePropertyAsEmptyMapping = false;
};

class ModelClassBuilder {
public:
    void add(const QString &name, PropertyKind kind, const QString &className = {}) {
        properties.append({name, kind, className, -1});
    }
    QList<ModelProperty> properties;
};

template <class C, int N> struct VyroPropTag {};

class ModelClass {
public:
    using Factory = std::function<std::shared_ptr<DynamicCodingJsonData>()>;
    using MappingBuilder = std::function<std::shared_ptr<RestObjectMapping>(const ModelClass &)>;

    const QString &name() const { return m_name; }
    const ModelClass *base() const { return m_base; }
    // The properties this class itself declares, in declaration order.
    const QList<ModelProperty> &ownProperties() const { return m_own; }
    // The names of the class's own properties, then its base's, and so on up.
    const QStringList &properties() const { return m_propertyNames; }
    // A declared property of this class or a base, or null.
    const ModelProperty *property(const QString &name) const;
    int slotOf(const QString &name) const;
    int slotCount() const { return m_slotCount; }
    bool inherits(const ModelClass &other) const;

    std::shared_ptr<DynamicCodingJsonData> create() const { return m_factory(); }

    // Whether the class has a mapping table (every class below RestAutoMappingObject).
    bool answersMapping() const { return bool(m_builder); }
    // The class's table, built on first request; null for a class without one.
    std::shared_ptr<RestObjectMapping> restObjectMapping() const;
    const AutoMappingHooks &autoMappingHooks() const { return m_hooks; }

    // The registered model class of that name, or null.
    static const ModelClass *named(const QString &name);
    // Every registered model class, ordered by name.
    static QList<const ModelClass *> registered();

    template <class T> static const ModelClass &make(const char *name, const ModelClass *base);

private:
    friend class RestObjectMapping;
    ModelClass(QString name, const ModelClass *base, QList<ModelProperty> own, Factory factory,
               MappingBuilder builder, AutoMappingHooks hooks);
    // Lets a class whose table is being built refer to that table (a tree of nodes).
    void noteTableCreated(const std::shared_ptr<RestObjectMapping> &table) const;

    QString m_name;
    const ModelClass *m_base;
    QList<ModelProperty> m_own;
    QStringList m_propertyNames;
    QHash<QString, ModelProperty> m_allProperties;
    int m_slotCount = 0;
    Factory m_factory;
    MappingBuilder m_builder;
    AutoMappingHooks m_hooks;

    mutable std::atomic<bool> m_ready{false};
    mutable bool m_building = false;
    mutable std::shared_ptr<RestObjectMapping> m_mapping;
    mutable std::shared_ptr<RestObjectMapping> m_inProgress;
};

namespace vyro_detail {
constexpr int MaxPropertyLines = 240;

template <class T, int K> void declareProperty(ModelClassBuilder &builder) {
    if constexpr (requires { T::vyroDeclare(VyroPropTag<T, K>{}, builder); })
        T::vyroDeclare(VyroPropTag<T, K>{}, builder);
}

template <class T, int... K>
void declareProperties(ModelClassBuilder &builder, std::integer_sequence<int, K...>) {
    (declareProperty<T, K + 1>(builder), ...);
}
} // namespace vyro_detail

template <class T> const ModelClass &ModelClass::make(const char *name, const ModelClass *base) {
    ModelClassBuilder builder;
    vyro_detail::declareProperties<T>(
        builder, std::make_integer_sequence<int, vyro_detail::MaxPropertyLines>{});
    MappingBuilder mapping;
    AutoMappingHooks hooks;
    if constexpr (requires(const ModelClass &c) { T::makeObjectMapping(c); })
        mapping = [](const ModelClass &c) { return T::makeObjectMapping(c); };
    if constexpr (requires { T::classPrefix(); }) {
        hooks.classPrefix = T::classPrefix();
        hooks.trimId = T::trimId();
        hooks.manyPostfix = T::manyPostfix();
        hooks.onePropertyAsEmptyMapping = T::onePropertyAsEmptyMapping();
    }
    // Never destroyed: tables refer to their classes for the whole process.
    return *new ModelClass(
        QString::fromLatin1(name), base, builder.properties, [] { return std::make_shared<T>(); },
        std::move(mapping), hooks);
}

// ---- Declaration macros -----------------------------------------------------------
// A model class declares itself and its properties in its header, one property macro a line:
//     class VideoItem : public MacRestAutoMappingObject {
//         VYRO_MODEL(VideoItem, MacRestAutoMappingObject)
//         VYRO_TEXT(name, setName)
//         VYRO_OBJECT(Poster, poster, setPoster)
//     };
// and registers itself in its source file with VYRO_MODEL_IMPL(VideoItem). A class that wants
// a hand-written table defines
//     static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);

#define VYRO_MODEL_COMMON_(Class)                                                                  \
public:                                                                                            \
    using VyroSelf = Class;                                                                        \
    static constexpr int vyroLineBase = __LINE__;                                                  \
    static const ModelClass &staticModelClass();                                                   \
    const ModelClass &modelClass() const override;                                                 \
    static std::shared_ptr<RestObjectMapping> restObjectMapping() {                                \
        return staticModelClass().restObjectMapping();                                             \
    }                                                                                              \
    static std::shared_ptr<Class> create() {                                                       \
        return std::make_shared<Class>();                                                          \
    }                                                                                              \
                                                                                                   \
private:

// Opens a model class body: `Class` derives from `Base`, a model class.
#define VYRO_MODEL(Class, Base)                                                                    \
    VYRO_MODEL_COMMON_(Class)                                                                      \
public:                                                                                            \
    using VyroBase = Base;                                                                         \
                                                                                                   \
private:

// In the class's source file.
#define VYRO_MODEL_IMPL(Class)                                                                     \
    const ModelClass &Class::staticModelClass() {                                                  \
        static const ModelClass &cls =                                                             \
            ModelClass::make<Class>(#Class, &Class::VyroBase::staticModelClass());                 \
        return cls;                                                                                \
    }                                                                                              \
    const ModelClass &Class::modelClass() const {                                                  \
        return staticModelClass();                                                                 \
    }                                                                                              \
    [[maybe_unused]] static const bool vyroRegistered_##Class = (Class::staticModelClass(), true);

#define VYRO_PROPERTY_DECL_(name, kind, typeName)                                                  \
public:                                                                                            \
    static_assert(__LINE__ - vyroLineBase > 0 &&                                                   \
                      __LINE__ - vyroLineBase <= vyro_detail::MaxPropertyLines,                    \
                  "declare model properties within the first lines after VYRO_MODEL");             \
    static void vyroDeclare(VyroPropTag<VyroSelf, __LINE__ - vyroLineBase>,                        \
                            ModelClassBuilder &b) {                                                \
        b.add(QStringLiteral(#name), kind, typeName);                                              \
    }                                                                                              \
    static int vyroSlot_##name() {                                                                 \
        static const int slot = staticModelClass().slotOf(QStringLiteral(#name));                  \
        return slot;                                                                               \
    }

// A text; read leniently (a number reads as its text).
#define VYRO_TEXT(name, setter)                                                                    \
    VYRO_PROPERTY_DECL_(name, PropertyKind::Text, QString())                                       \
    QString name() const {                                                                         \
        return ModelValue(value(vyroSlot_##name())).text();                                        \
    }                                                                                              \
    void setter(const QString &v) {                                                                \
        setValue(vyroSlot_##name(), v.isNull() ? QVariant() : QVariant(v));                        \
    }                                                                                              \
                                                                                                   \
private:

// A number; the getter gives the value as it came, with lenient readers.
#define VYRO_NUMBER(name, setter)                                                                  \
    VYRO_PROPERTY_DECL_(name, PropertyKind::Number, QString())                                     \
    ModelValue name() const {                                                                      \
        return ModelValue(value(vyroSlot_##name()));                                               \
    }                                                                                              \
    void setter(const QVariant &v) {                                                               \
        setValue(vyroSlot_##name(), v);                                                            \
    }                                                                                              \
                                                                                                   \
private:

// A list: a JSON list as it came, or a lock-protected list of mapped models.
#define VYRO_LIST(name, setter)                                                                    \
    VYRO_PROPERTY_DECL_(name, PropertyKind::List, QString())                                       \
    ModelValue name() const {                                                                      \
        return ModelValue(value(vyroSlot_##name()));                                               \
    }                                                                                              \
    void setter(const QVariant &v) {                                                               \
        setValue(vyroSlot_##name(), v);                                                            \
    }                                                                                              \
                                                                                                   \
private:

// A model object of class `Type`.
#define VYRO_OBJECT(Type, name, setter)                                                            \
    VYRO_PROPERTY_DECL_(name, PropertyKind::Object, QStringLiteral(#Type))                         \
    std::shared_ptr<Type> name() const {                                                           \
        return std::dynamic_pointer_cast<Type>(value(vyroSlot_##name()).value<ArchivablePtr>());   \
    }                                                                                              \
    void setter(const std::shared_ptr<Type> &v) {                                                  \
        setValue(vyroSlot_##name(), v ? QVariant::fromValue(ArchivablePtr(v)) : QVariant());       \
    }                                                                                              \
                                                                                                   \
private:

// An object of any class.
#define VYRO_ANY(name, setter)                                                                     \
    VYRO_PROPERTY_DECL_(name, PropertyKind::Any, QString())                                        \
    ModelValue name() const {                                                                      \
        return ModelValue(value(vyroSlot_##name()));                                               \
    }                                                                                              \
    void setter(const QVariant &v) {                                                               \
        setValue(vyroSlot_##name(), v);                                                            \
    }                                                                                              \
                                                                                                   \
private:

// A scalar flag (NO when never set).
#define VYRO_FLAG(name, setter)                                                                    \
    VYRO_PROPERTY_DECL_(name, PropertyKind::Flag, QString())                                       \
    bool name() const {                                                                            \
        return ModelValue(value(vyroSlot_##name())).flag();                                        \
    }                                                                                              \
    void setter(bool v) {                                                                          \
        setValue(vyroSlot_##name(), v);                                                            \
    }                                                                                              \
                                                                                                   \
private:

// A scalar integer (0 when never set).
#define VYRO_INTEGER(name, setter)                                                                 \
    VYRO_PROPERTY_DECL_(name, PropertyKind::Integer, QString())                                    \
    qint64 name() const {                                                                          \
        return ModelValue(value(vyroSlot_##name())).integer();                                     \
    }                                                                                              \
    void setter(qint64 v) {                                                                        \
        setValue(vyroSlot_##name(), QVariant::fromValue(v));                                       \
    }                                                                                              \
                                                                                                   \
private:
