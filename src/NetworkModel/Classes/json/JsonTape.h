// A JSON answer read once into a flat list of nodes: the fast way from the service's bytes to
// model objects. Each value is one node; an array's elements and an object's members
// (a key node, then its value) follow it, and every node knows where its subtree ends.
// Strings stay UTF-8, pointing into the answer itself unless they held escapes.
//
// The reader takes only plain, well-formed JSON that reads exactly as Qt's parser reads it:
// an object or an array at the top, strings of valid UTF-8 without control characters or
// lone surrogates, numbers as the grammar writes them, no key twice in one object, nesting
// within kMaxDepth. Anything else gives no tape, and the caller hands the bytes to Qt's parser,
// whose verdict and values then hold. So what a tape holds converts to the very QJsonValue
// Qt's parser would have made of it.
//
// A tape is not changed once read: any thread may read one, and the model objects mapped
// from it keep it (shared) for the values they read from it later.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>

#include <memory>
#include <vector>

class JsonTape {
public:
    enum class Kind : quint8 { Null, False, True, Integer, Double, String, Array, Object };
    static constexpr int kMaxDepth = 256;

    // The tape of `json`, or null when the reader does not take it (see above).
    static std::shared_ptr<const JsonTape> read(const QByteArray &json);

    static constexpr quint32 root() { return 0; }
    Kind kind(quint32 node) const { return m_nodes[node].kind; }
    // An array's elements, an object's members.
    quint32 count(quint32 node) const { return m_nodes[node].count; }
    // The node after `node`'s subtree: its next sibling, or past its container's end.
    quint32 next(quint32 node) const { return m_nodes[node].end; }
    // A string's (or a key's) UTF-8 bytes.
    QByteArrayView text(quint32 node) const {
        const Node &n = m_nodes[node];
        return QByteArrayView((n.escaped ? m_decoded : m_source).constData() + n.at, n.count);
    }
    qint64 integer(quint32 node) const { return m_nodes[node].integer; }
    double number(quint32 node) const { return m_nodes[node].number; }

    // The node's value as Qt's parser gives it (containers built whole).
    QJsonValue jsonValue(quint32 node) const;
    qsizetype nodeCount() const { return qsizetype(m_nodes.size()); }

private:
    struct Node {
        Kind kind = Kind::Null;
        bool escaped = false; // the text is in m_decoded
        quint32 count = 0;    // elements, members, or a text's bytes
        quint32 end = 0;
        union {
            qint64 integer = 0;
            double number;
            quint32 at; // where a text starts
        };
    };
    class Reader;
    friend class Reader;

    QByteArray m_source;
    QByteArray m_decoded;
    std::vector<Node> m_nodes;
};
