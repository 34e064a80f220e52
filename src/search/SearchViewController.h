// The search result page: page 2 of the page switcher. It shows the results of one
// keyword search and keeps at most one search request in flight.
#pragma once

#include "uikit/CocoaBaseViewController.h"

#include <QMap>
#include <QString>

class QLabel;

class SearchViewController : public CocoaBaseViewController {
    Q_OBJECT
public:
    // True while a search request is in flight.
    bool getIsRequest() const { return m_isRequest; }
    // Writes the word into the page's own search bar and shows the page busy.
    void setKeyWords(const QString &word);
    // Nothing for an empty word or while a request is in flight; otherwise searches.
    void requestSearchResultByKeyWord(const QString &word, const QMap<QString, QString> &params);

    // What the page was last asked to search, for the screens that show it.
    QString keyWords() const { return m_keyWords; }
    QString requestedWord() const { return m_requestedWord; }
    QMap<QString, QString> requestedParams() const { return m_requestedParams; }
    int requestCount() const { return m_requestCount; }
    // Marks a request in flight (or none) until the result road exists.
    void setIsRequest(bool isRequest) { m_isRequest = isRequest; }

protected:
    QWidget *loadView() override;

private:
    bool m_isRequest = false;
    QString m_keyWords;
    QString m_requestedWord;
    QMap<QString, QString> m_requestedParams;
    int m_requestCount = 0;
    QLabel *m_title = nullptr;
};
