// The keyed-archive codec of the stores and the answer cache: a class-tagged,
// byte-deterministic CBOR form. Only registered classes are decoded; a truncated or
// foreign archive reads as absent (a null QVariant). Files are written atomically.
#pragma once

#include "BaseKit/utils/Archivable.h"

#include <QCborMap>
#include <QCborValue>
#include <QHash>
#include <QVarLengthArray>
#include <QVariant>

#include <functional>

class KeyedArchiver {
public:
    using Factory = std::function<ArchivablePtr()>;

    // Makes `className` decodable; `factory` gives a fresh, empty object of it.
    static void registerClass(const QString &className, Factory factory);
    static bool isClassRegistered(const QString &className);

    // The archive bytes of `root`, or empty bytes when it holds a value the codec cannot carry.
    // It carries null, bool, integers, doubles, QString, QByteArray, QDateTime, QJsonArray,
    // QJsonObject, QVariantList, QVariantMap, and LHSafeMutableArray and Archivable objects
    // (both as shared pointers).
    static QByteArray archivedDataWithRootObject(const QVariant &root);
    // The decoded root, or a null QVariant for bytes that are not a whole archive of ours.
    // An archive in the form this class writes is read straight from its bytes; anything
    // else (damaged, foreign, or CBOR this class never writes) goes through
    // unarchiveCborObjectWithData, whose result is the same for every archive.
    static QVariant unarchiveObjectWithData(const QByteArray &data);
    // The same through a QCborValue tree of the whole archive, for any CBOR.
    static QVariant unarchiveCborObjectWithData(const QByteArray &data);
    // Writes atomically, creating the file's folder first. False when nothing was written.
    static bool archiveRootObject(const QVariant &root, const QString &path);
    static QVariant unarchiveObjectWithFile(const QString &path);

    // Used by Archivable::encodeWithCoder. A null value stores nothing under the key; a key
    // stored again keeps its place and takes the new value.
    void encodeObject(const QVariant &value, const QString &key);

private:
    // The archive is written front to back into one buffer, each value as it is met.
    struct Output {
        QByteArray bytes;
        bool failed = false;
    };
    // One stored key of the object being written: where its value's bytes lie.
    struct Entry {
        QString key;
        qsizetype start;
        qsizetype end;
    };
    KeyedArchiver(Output *out, int depth) : m_out(out), m_depth(depth) {}
    void writeValue(const QVariant &value, int depth);
    void writeObject(const Archivable &object, int depth);
    void writeCbor(const QCborValue &value);
    void writeInteger(qint64 value);
    void writeDouble(double value);
    void writeHead(quint8 majorType, quint64 argument);
    void writeText(QStringView text);

    Output *m_out;
    int m_depth;
    QVarLengthArray<Entry, 8> m_entries;
};

class KeyedUnarchiver {
public:
    // The decoded value stored under `key`, or null when there is none.
    QVariant decodeObjectForKey(const QString &key) const;
    bool containsValueForKey(const QString &key) const;

private:
    friend class KeyedArchiver;
    struct State;   // decodes a QCborValue tree
    struct Reader;  // decodes the archive's bytes
    struct Entries; // an object's keys and where their values start, in the archive's bytes
    KeyedUnarchiver(const QCborMap &map, State *state, int depth)
        : m_map(map), m_state(state), m_depth(depth) {}
    KeyedUnarchiver(Entries *entries, Reader *reader, int depth)
        : m_entries(entries), m_reader(reader), m_depth(depth) {}

    QCborMap m_map;
    State *m_state = nullptr;
    Entries *m_entries = nullptr;
    Reader *m_reader = nullptr;
    int m_depth;
};
