// The back stack of searched keywords, oldest first, the search on screen last; at most
// ten, never the same word twice in a row. Lives for the run only; main thread only.
#pragma once

#include <QString>
#include <QStringList>

class SearchWordBuffer {
public:
    static constexpr int Capacity = 10;

    static SearchWordBuffer &singleton();

    void initData() { m_wordArr.clear(); }
    // A null word, or the word already on top, changes nothing.
    void pushSearchWord(const QString &word);
    // Drops the search on screen and hands back the one before it (which leaves too:
    // searching it again pushes it back). A null text when there is none.
    QString popSearchWord();
    QStringList words() const { return m_wordArr; }

private:
    QStringList m_wordArr;
};
