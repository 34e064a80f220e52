/*
 * Keeps one process-wide store that splits an answer into the full list and the shown words.
 */
#include "search/VyroTVHotWords.h"

VyroTVHotWords &VyroTVHotWords::singleton() {
    static VyroTVHotWords words;
    return words;
}

void VyroTVHotWords::clear() {
    m_allHotwords.clear();
}

void VyroTVHotWords::addWordFromArray(const QStringList &words) {
    clear();
    m_allHotwords = words;
    // An answer with fewer than ShownCount words adds them all.
    m_hotwords.append(words.mid(0, ShownCount));
}
