// Creates views and controllers by class name: each class that can be loaded registers a
// creator under its own class name, and an object that has `awakeFromNib()` gets it once built.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class NibFactory {
public:
    using Creator = std::function<QObject *()>;

    static NibFactory &shared();

    void registerCreator(const QString &className, Creator creator);
    bool contains(const QString &className) const;
    // A new object built for `className`, or nullptr when no creator is registered.
    QObject *create(const QString &className) const;

    // Registers T under its own class name, built with `new T` and then sent
    // `awakeFromNib()` when T has one.
    template <class T> static void registerClass() {
        shared().registerCreator(QString::fromLatin1(T::staticMetaObject.className()),
                                 [] { return awake(new T); });
    }
    template <class T> static QObject *awake(T *object) {
        if constexpr (requires(T * t) { t->awakeFromNib(); })
            object->awakeFromNib();
        return object;
    }

    // The object built for T's class name when it is a T; otherwise nothing (and the
    // object built, if any, is freed).
    template <class T> static T *load() {
        QObject *object = shared().create(QString::fromLatin1(T::staticMetaObject.className()));
        if (auto *typed = qobject_cast<T *>(object))
            return typed;
        delete object;
        return nullptr;
    }

private:
    NibFactory() = default;
    QHash<QString, Creator> m_creators;
};
