/*
 * Shows one centred line of grey text in a fixed 600 by 60 strip: the constructor builds and fills
 * the label, awakeFromNib then sets its font size and colour.
 */
#include "search/SearchNoResultView.h"

#include "uikit/NibFactory.h"

#include <QLabel>

namespace {
constexpr QSize kNoResultSize(600, 60);
}

SearchNoResultView::SearchNoResultView(QWidget *parent) : QWidget(parent) {
    resize(kNoResultSize);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    // Taken from rect() once, so the resize above has to come first; no layout adjusts the label
    // later.
    m_text->setGeometry(rect());
    m_text->setText(QString::fromUtf8(kMessage));
}

SearchNoResultView *SearchNoResultView::loadFromNib() {
    static const bool registered = (NibFactory::registerClass<SearchNoResultView>(), true);
    Q_UNUSED(registered);
    auto *view = NibFactory::load<SearchNoResultView>();
    if (view)
        view->move(0, 0);
    return view;
}

void SearchNoResultView::awakeFromNib() {
    QFont font = m_text->font();
    font.setPixelSize(30);
    m_text->setFont(font);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(0.4f, 0.4f, 0.4f));
    m_text->setPalette(palette);
}
