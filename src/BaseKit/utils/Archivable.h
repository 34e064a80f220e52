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
Q_DECLARE_METATYPE(ArchivablePtr)
