// What the search result page shows over its list when a search finds nothing.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

class SearchNoResultView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kMessage = "抱歉，没有找到相关内容";

    explicit SearchNoResultView(QWidget *parent = nullptr);
    static SearchNoResultView *loadFromNib();
    void awakeFromNib();

    QLabel *text() const { return m_text; }

private:
    QPointer<QLabel> m_text;
};
