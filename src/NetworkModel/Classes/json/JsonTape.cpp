/*
 * Reads JSON text in one forward pass into a flat list of nodes in document order, and turns any
 * node back into a Qt JSON value on demand. Each node stores the index just past its own subtree,
 * which is how siblings are found without pointers. Strings are kept as offset and length, into
 * the source text when they hold no escape and into a shared buffer of decoded text otherwise. The
 * reader gives up on the first thing it does not accept, and read() then returns null instead of a
 * partial tape.
 */
#include "NetworkModel/Classes/json/JsonTape.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

// Recursive descent over the source. A false result ends the whole read, so no method restores the
// position, the nodes or the key stack on failure.
class JsonTape::Reader {
public:
    // The pointers go into the tape's own source, which must be set before and left unchanged
    // while reading. Members are initialised in the order of declaration, which `m_p` and `m_end`
    // rely on.
    explicit Reader(JsonTape &tape)
        : m_tape(tape), m_begin(tape.m_source.constData()), m_p(m_begin),
          m_end(m_begin + tape.m_source.size()) {}

    // Only an object or array may stand at the top, and nothing but space may follow it: "[1] x"
    // is refused.
    bool readDocument() {
        skipSpace();
        if (m_p == m_end || (*m_p != '{' && *m_p != '['))
            return false;
        if (!readValue(0))
            return false;
        skipSpace();
        return m_p == m_end;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    // Bytes after the first in a UTF-8 sequence have 10 as their top two bits.
    static bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

    void skipSpace() {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    // The reference holds only until the next push, which may move the list; that is why the
    // methods carry indexes and ask again.
    Node &node(quint32 at) { return m_tape.m_nodes[at]; }
    // Sets the kind alone; the caller must fill in `end` once the extent of the value is known.
    quint32 push(Kind kind) {
        m_tape.m_nodes.emplace_back().kind = kind;
        return quint32(m_tape.m_nodes.size() - 1);
    }
    quint32 size() const { return quint32(m_tape.m_nodes.size()); }

    // `depth` counts the containers around the value. The outermost one gets depth 1, so kMaxDepth
    // nested levels are accepted and one more is refused.
    bool readValue(int depth) {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            return readObject(depth + 1);
        case '[':
            return readArray(depth + 1);
        case '"':
            return readString(push(Kind::String));
        case 't':
            return readWord("true", Kind::True);
        case 'f':
            return readWord("false", Kind::False);
        case 'n':
            return readWord("null", Kind::Null);
        default:
            // Whatever starts no other value lands here, and readNumber refuses it unless it
            // begins with a minus or a digit.
            return readNumber();
        }
    }

    bool readWord(QByteArrayView word, Kind kind) {
        // The length is compared first, so the view never reaches past the end. What follows the
        // word is not looked at: in "[truex]" the x is refused by readSeparator.
        if (m_end - m_p < word.size() || QByteArrayView(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        const quint32 at = push(kind);
        node(at).end = at + 1;
        return true;
    }

    // After an element or a member: the container's `close` (`closed` set), or a comma and
    // the space before the next.
    bool readSeparator(char close, bool &closed) {
        // A comma before the close is not caught here but by the caller's next round: in "[1,]"
        // the bracket is no value, and in an object the brace is no opening quote.
        skipSpace();
        if (m_p == m_end || (*m_p != close && *m_p != ','))
            return false;
        closed = *m_p++ == close;
        skipSpace();
        return true;
    }

    bool readArray(int depth) {
        // Bounds the recursion, and with it the stack a deeply nested answer can use.
        if (depth > kMaxDepth)
            return false;
        // Pushed before its children, so a container precedes its content. "[1,[2]]" gives node 0
        // array (count 2, end 4), 1 integer (end 2), 2 array (count 1, end 4) and 3 integer (end
        // 4).
        const quint32 at = push(Kind::Array);
        ++m_p;
        skipSpace();
        quint32 count = 0;
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
        } else {
            for (;;) {
                if (!readValue(depth))
                    return false;
                ++count;
                bool closed = false;
                if (!readSeparator(']', closed))
                    return false;
                if (closed)
                    break;
            }
        }
        node(at).count = count;
        // All descendants are in the list by now and nothing else is, so its size is the index of
        // the next sibling.
        node(at).end = size();
        return true;
    }

    bool readObject(int depth) {
        if (depth > kMaxDepth)
            return false;
        const quint32 at = push(Kind::Object);
        // The key stack is shared by nested objects. Inner ones cut it back to their own start
        // when they finish, so from here on it holds this object's keys alone when they are
        // compared.
        const size_t keysFrom = m_keys.size();
        ++m_p;
        skipSpace();
        quint32 count = 0;
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
        } else {
            for (;;) {
                if (m_p == m_end || *m_p != '"')
                    return false;
                // A key is a string node directly followed by its value's nodes: {"a":1,"b":[2]}
                // gives 0 object (end 6), 1 key, 2 integer, 3 key, 4 array and 5 integer. `count`
                // is 2, the members and not the nodes.
                const quint32 key = push(Kind::String);
                if (!readString(key))
                    return false;
                m_keys.push_back(key);
                skipSpace();
                if (m_p == m_end || *m_p != ':')
                    return false;
                ++m_p;
                skipSpace();
                if (!readValue(depth))
                    return false;
                ++count;
                bool closed = false;
                if (!readSeparator('}', closed))
                    return false;
                if (closed)
                    break;
            }
        }
        // A key twice: Qt's parser keeps the last; such an answer is left to it.
        if (!keysUnique(keysFrom))
            return false;
        m_keys.resize(keysFrom);
        node(at).count = count;
        node(at).end = size();
        return true;
    }

    // Compares the decoded texts, so a key written plainly and the same key written with an escape
    // count as equal.
    bool keysUnique(size_t from) {
        const size_t n = m_keys.size() - from;
        if (n < 2)
            return true;
        // Up to 8 keys need at most 28 comparisons and no allocation; larger objects are sorted so
        // that equal keys become neighbours.
        if (n <= 8) {
            for (size_t i = from; i < m_keys.size(); ++i)
                for (size_t j = i + 1; j < m_keys.size(); ++j)
                    if (m_tape.text(m_keys[i]) == m_tape.text(m_keys[j]))
                        return false;
            return true;
        }
        // The views point into the source and the decoded buffer; they stay valid because no
        // string is read while they are in use.
        std::vector<QByteArrayView> texts;
        texts.reserve(n);
        for (size_t i = from; i < m_keys.size(); ++i)
            texts.push_back(m_tape.text(m_keys[i]));
        std::sort(texts.begin(), texts.end());
        return std::adjacent_find(texts.begin(), texts.end()) == texts.end();
    }

    // One UTF-8 sequence of two or more bytes at m_p, moved past. Overlong forms, surrogates,
    // code points past U+10FFFF and noncharacters are refused (the last are left to Qt).
    bool skipMultiByte() {
        const auto *s = reinterpret_cast<const unsigned char *>(m_p);
        const qsizetype left = m_end - m_p;
        const unsigned char c = s[0];
        // C0 and C1 could only start overlong forms, so two-byte sequences begin at C2.
        if (c >= 0xC2 && c <= 0xDF) {
            if (left < 2 || !isContinuation(s[1]))
                return false;
            m_p += 2;
            return true;
        }
        if (c >= 0xE0 && c <= 0xEF) {
            if (left < 3 || !isContinuation(s[1]) || !isContinuation(s[2]))
                return false;
            // After E0 a second byte below A0 would encode less than U+0800; after ED one above 9F
            // would be a surrogate.
            if ((c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] > 0x9F))
                return false;
            // EF B7 90 to EF B7 AF are U+FDD0 to U+FDEF; EF BF BE and EF BF BF are U+FFFE and
            // U+FFFF.
            if (c == 0xEF &&
                ((s[1] == 0xB7 && s[2] >= 0x90 && s[2] <= 0xAF) || (s[1] == 0xBF && s[2] >= 0xBE)))
                return false;
            m_p += 3;
            return true;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            if (left < 4 || !isContinuation(s[1]) || !isContinuation(s[2]) || !isContinuation(s[3]))
                return false;
            // F0 with less than 90 would stay below U+10000, and F4 with more than 8F would pass
            // U+10FFFF.
            if ((c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] > 0x8F))
                return false;
            // The last two code points of each higher plane: U+1FFFE, for one, is F0 9F BF BE.
            if ((s[1] & 0x0F) == 0x0F && s[2] == 0xBF && s[3] >= 0xBE)
                return false;
            m_p += 4;
            return true;
        }
        return false;
    }

    bool readHex4(char32_t &unit) {
        if (m_end - m_p < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            unit <<= 4;
            if (isDigit(c))
                unit |= char32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                unit |= char32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                unit |= char32_t(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // After a backslash and the 'u': one code point, a surrogate pair taken whole.
    bool readEscapedCodePoint(char32_t &cp) {
        if (!readHex4(cp))
            return false;
        // A low half may only follow a high one; alone it has no UTF-8 form.
        if (cp >= 0xDC00 && cp <= 0xDFFF)
            return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            char32_t low = 0;
            if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                return false;
            m_p += 2;
            if (!readHex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        // The mask matches both FFFE and FFFF in every plane, so an escape is refused for the same
        // code points as raw bytes in skipMultiByte.
        const bool nonCharacter = (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
        return !nonCharacter;
    }

    // Surrogates do not get here, as readEscapedCodePoint refuses them. U+20AC takes the
    // three-byte branch and becomes E2 82 AC. U+0000 becomes a zero byte, which is harmless
    // because the length is stored.
    void appendUtf8(char32_t cp) {
        QByteArray &out = m_tape.m_decoded;
        if (cp < 0x80) {
            out.append(char(cp));
        } else if (cp < 0x800) {
            out.append(char(0xC0 | (cp >> 6)));
            out.append(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.append(char(0xE0 | (cp >> 12)));
            out.append(char(0x80 | ((cp >> 6) & 0x3F)));
            out.append(char(0x80 | (cp & 0x3F)));
        } else {
            out.append(char(0xF0 | (cp >> 18)));
            out.append(char(0x80 | ((cp >> 12) & 0x3F)));
            out.append(char(0x80 | ((cp >> 6) & 0x3F)));
            out.append(char(0x80 | (cp & 0x3F)));
        }
    }

    // The node must already be pushed; this fills it in, for keys and values alike.
    bool readString(quint32 at) {
        ++m_p; // the opening quote
        const char *start = m_p;
        // Most texts hold no escape: they stay where they are in the answer.
        while (m_p != m_end) {
            // Made unsigned because a signed char would turn bytes from 0x80 up negative, and they
            // would be refused as control characters below.
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                node(at).at = quint32(start - m_begin);
                node(at).count = quint32(m_p - start);
                node(at).end = at + 1;
                ++m_p;
                return true;
            }
            // The position stays on the backslash, so that the other method decodes this first
            // escape itself.
            if (c == '\\')
                return readEscapedString(at, start);
            if (c < 0x20)
                return false;
            if (c < 0x80)
                ++m_p;
            else if (!skipMultiByte())
                return false;
        }
        return false;
    }

    // Starts over in the decoded buffer: the text before the first backslash is copied, then the
    // rest is appended piece by piece. Offsets are kept rather than pointers because the buffer
    // may move as it grows, and `escaped` records which of the two texts `at` refers to.
    bool readEscapedString(quint32 at, const char *start) {
        QByteArray &out = m_tape.m_decoded;
        const auto from = quint32(out.size());
        out.append(start, m_p - start);
        while (m_p != m_end) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                node(at).escaped = true;
                node(at).at = from;
                node(at).count = quint32(out.size()) - from;
                node(at).end = at + 1;
                ++m_p;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                const char *s = m_p;
                if (!skipMultiByte())
                    return false;
                out.append(s, m_p - s);
                continue;
            }
            ++m_p;
            if (c != '\\') {
                out.append(char(c));
                continue;
            }
            if (m_p == m_end)
                return false;
            const char e = *m_p++;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out.append(e);
                break;
            case 'b':
                out.append('\b');
                break;
            case 'f':
                out.append('\f');
                break;
            case 'n':
                out.append('\n');
                break;
            case 'r':
                out.append('\r');
                break;
            case 't':
                out.append('\t');
                break;
            case 'u': {
                char32_t cp = 0;
                if (!readEscapedCodePoint(cp))
                    return false;
                appendUtf8(cp);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    // A number as the grammar writes it. Qt's parser gives an integer for a whole number
    // within 64 bits, however written ("1.0", "1e2"), and a double for the rest; a number
    // past a double's range, or so small it is not a normal double, is left to it.
    bool readNumber() {
        const char *start = m_p;
        if (*m_p == '-')
            ++m_p;
        if (m_p == m_end)
            return false;
        // Remembers whether any digit before the exponent is not zero, to tell a true zero from a
        // number too small for a double.
        bool nonZero = false;
        // Nothing more is taken after a leading zero: in "[01]" the 1 is left over and
        // readSeparator refuses it.
        if (*m_p == '0') {
            ++m_p;
        } else if (*m_p >= '1' && *m_p <= '9') {
            nonZero = true;
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        } else {
            return false;
        }
        bool whole = true;
        if (m_p != m_end && *m_p == '.') {
            whole = false;
            ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                return false;
            for (; m_p != m_end && isDigit(*m_p); ++m_p)
                nonZero = nonZero || *m_p != '0';
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            whole = false;
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                return false;
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        }
        // Pushed only after the grammar is met. The kind starts as Integer and is changed at the
        // end if the value proves not to be one.
        const quint32 at = push(Kind::Integer);
        node(at).end = at + 1;
        // Read directly as an integer, since a double would lose digits beyond 53 bits. One that
        // overflows falls through: 9223372036854775808 ends as a double.
        if (whole) {
            qint64 value = 0;
            const auto [end, ec] = std::from_chars(start, m_p, value);
            if (ec == std::errc() && end == m_p) {
                node(at).integer = value;
                return true;
            }
        }
        double value = 0;
        const auto [end, ec] = std::from_chars(start, m_p, value);
        if (ec != std::errc() || end != m_p || !std::isfinite(value))
            return false;
        // "0.0" passes because all its digits are zero; "1e-400" does not, as its digits are not
        // zero but its value would be.
        if (value == 0 ? nonZero : std::fabs(value) < DBL_MIN)
            return false;
        // The upper bound is exclusive: 2^63 is exact as a double but does not fit qint64, and
        // converting it would be undefined. "1e2" becomes the integer 100, while 1.5 stays a
        // double.
        if (value >= -9223372036854775808.0 && value < 9223372036854775808.0 &&
            value == std::trunc(value)) {
            node(at).integer = qint64(value);
            return true;
        }
        node(at).kind = Kind::Double;
        node(at).number = value;
        return true;
    }

    JsonTape &m_tape;
    const char *const m_begin;
    const char *m_p;
    const char *const m_end;
    std::vector<quint32> m_keys; // the keys of the objects being read, innermost last
};

// Null stands for a text that is too long or was refused. The bound covers the other numbers too:
// decoding never makes a text longer, and each node takes at least one byte of source, so decoded
// offsets and node indexes also fit 32 bits.
std::shared_ptr<const JsonTape> JsonTape::read(const QByteArray &json) {
    // Offsets are 32 bits; no answer the client takes comes near.
    if (json.size() >= 0x7fffffff)
        return nullptr;
    auto tape = std::make_shared<JsonTape>();
    // Shares the caller's bytes instead of copying them. It must come before the reader is made,
    // which takes its pointers from here.
    tape->m_source = json;
    // About one node for every 12 bytes of a catalogue answer.
    std::vector<Node> &nodes = tape->m_nodes;
    nodes.reserve(size_t(json.size() / 12 + 16));
    Reader reader(*tape);
    if (!reader.readDocument())
        return nullptr;
    // The models mapped from it keep the tape: not with a quarter of it unused.
    if (nodes.capacity() - nodes.size() > nodes.size() / 4)
        nodes.shrink_to_fit();
    return tape;
}

// Builds the value with everything below it, so each call on a container costs its whole subtree.
// The recursion is no deeper than the nesting the reader allowed.
QJsonValue JsonTape::jsonValue(quint32 at) const {
    const Node &n = m_nodes[at];
    switch (n.kind) {
    case Kind::Null:
        return QJsonValue(QJsonValue::Null);
    case Kind::False:
        return false;
    case Kind::True:
        return true;
    case Kind::Integer:
        return QJsonValue(n.integer);
    case Kind::Double:
        return QJsonValue(n.number);
    case Kind::String:
        return QJsonValue(QString::fromUtf8(text(at)));
    case Kind::Array: {
        QJsonArray array;
        // A child's `end` is the index of its next sibling, so nested content is stepped over; an
        // empty array has `end` at + 1 and the loop does not run.
        for (quint32 child = at + 1; child < n.end; child = m_nodes[child].end)
            array.append(jsonValue(child));
        return array;
    }
    case Kind::Object: {
        QJsonObject object;
        // A key has no children, so its value is at key + 1 and the next key is where that value
        // ends. For {"a":1,"b":[2]} the keys are at 1 and 3, and the loop stops at 6.
        for (quint32 key = at + 1; key < n.end; key = m_nodes[key + 1].end)
            object.insert(QString::fromUtf8(text(key)), jsonValue(key + 1));
        return object;
    }
    }
    return QJsonValue();
}
