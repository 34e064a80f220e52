#include "search/SearchViewController.h"

#include <QLabel>
#include <QVBoxLayout>

QWidget *SearchViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("SearchViewController"));
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor(245, 245, 245));
    palette.setColor(QPalette::WindowText, QColor(51, 51, 51));
    view->setPalette(palette);
    m_title = new QLabel(view);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(m_title);
    return view;
}

void SearchViewController::setKeyWords(const QString &word) {
    m_keyWords = word;
    view();
    if (m_title)
        m_title->setText(QStringLiteral("搜索：%1").arg(word));
}

void SearchViewController::requestSearchResultByKeyWord(const QString &word,
                                                        const QMap<QString, QString> &params) {
    if (word.isEmpty() || m_isRequest)
        return;
    m_requestedWord = word;
    m_requestedParams = params;
    ++m_requestCount;
}
