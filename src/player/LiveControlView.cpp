#include "player/LiveControlView.h"

LiveControlView::LiveControlView(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void LiveControlView::setDefineButton(const ModelValue &sources, qint32 definition) {
    m_defineList = sources;
    m_definition = definition;
}
