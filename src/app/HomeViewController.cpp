#include "app/HomeViewController.h"

#include <QLabel>
#include <QVBoxLayout>

CocoaBaseViewController *HomeViewController::templateViewController() const {
    return childVCByIndex(0);
}

CocoaBaseViewController *HomeViewController::libViewController() const {
    return childVCByIndex(0);
}

void HomeViewController::switchTemplateViewControllerByIndex(qint64 index) {
    m_selectedIndex = index;
}

QWidget *HomeViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("HomeViewController"));
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor(245, 245, 245));
    palette.setColor(QPalette::WindowText, QColor(153, 153, 153));
    view->setPalette(palette);
    auto *label = new QLabel(QStringLiteral("首页"), view);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(18);
    label->setFont(font);
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(label);
    return view;
}
