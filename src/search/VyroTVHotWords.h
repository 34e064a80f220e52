// The hot words the service suggested at this launch (memory only, main thread only):
// the whole answer, and the first eight that the search box shows.
#pragma once

#include <QStringList>

class VyroTVHotWords {
public:
    static constexpr int ShownCount = 8;

    static VyroTVHotWords &singleton();

    // Empties the whole-answer list; the shown words stay.
    void clear();
    // Keeps the whole answer and appends its first ShownCount words to the shown list.
    void addWordFromArray(const QStringList &words);
    // The shown words (empty when there are none).
    QStringList getHotwords() const { return m_hotwords; }
    QStringList allHotwords() const { return m_allHotwords; }

private:
    QStringList m_allHotwords;
    QStringList m_hotwords;
};
