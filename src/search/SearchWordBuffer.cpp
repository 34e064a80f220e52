/*
 * Holds one stack for the whole process, which building a search request pushes to.
 */
#include "search/SearchWordBuffer.h"

SearchWordBuffer &SearchWordBuffer::singleton() {
    static SearchWordBuffer buffer;
    return buffer;
}

void SearchWordBuffer::pushSearchWord(const QString &word) {
    if (word.isNull())
        return;
    if (!m_wordArr.isEmpty() && m_wordArr.last() == word)
        return;
    if (m_wordArr.size() > Capacity - 1)
        m_wordArr.removeFirst();
    m_wordArr.append(word);
}

QString SearchWordBuffer::popSearchWord() {
    if (m_wordArr.isEmpty())
        return {};
    // With A, B, C stacked, C is dropped and B is taken and returned, leaving A.
    m_wordArr.removeLast();
    if (m_wordArr.isEmpty())
        return {};
    return m_wordArr.takeLast();
}
