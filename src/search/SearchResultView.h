// A plain view of the search result page's family, with no behaviour of its own.
#pragma once

#include <QWidget>

class SearchResultView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
