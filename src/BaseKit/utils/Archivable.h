// An object the keyed archive can store: it names its class and writes and reads its
// values by key. Model objects are kept in QVariants as ArchivablePtr.
#pragma once

#include <QMetaType>
#include <QString>

#include <memory>

class KeyedArchiver;
class KeyedUnarchiver;

class Archivable {
public:
    virtual ~Archivable() = default;
    // The name the class is registered under with KeyedArchiver::registerClass.
    virtual QString archiveClassName() const = 0;
    virtual void encodeWithCoder(KeyedArchiver &coder) const = 0;
    virtual void initWithCoder(const KeyedUnarchiver &coder) = 0;
};

using ArchivablePtr = std::shared_ptr<Archivable>;
// Two plain pointers that may be moved in memory as they are: a QVariant keeps one in
// place instead of in a block of its own.
Q_DECLARE_TYPEINFO(ArchivablePtr, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(ArchivablePtr)
