#include "search/SearchFlexPanelViewController.h"

#include "uikit/MainWindowAccess.h"

namespace {
constexpr QSizeF kPanelSize(240, 40);
}

SearchFlexPanelViewController *SearchFlexPanelViewController::create() {
    MainWindowAccess *access = MainWindowAccess::shared();
    CocoaBaseViewController *main = access->mainViewController();
    QWidget *field = access->searchTextField();
    if (!main || !field)
        return nullptr;
    auto panel = CocoaBaseViewController::create<SearchFlexPanelViewController>();
    QWidget *mainView = main->view();
    QWidget *view = panel->view();
    view->setParent(mainView);
    // 30 points left of the field, its top 5 points below the field.
    const QPoint fieldTopLeft = field->mapTo(mainView, QPoint(0, 0));
    view->setGeometry(QRect(QPoint(fieldTopLeft.x() - 30, fieldTopLeft.y() + field->height() + 5),
                            kPanelSize.toSize()));
    view->hide();
    view->raise();
    main->addChildVC(panel);
    return panel.get();
}

QWidget *SearchFlexPanelViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("SearchFlexPanelViewController"));
    view->setAutoFillBackground(true);
    return view;
}

void SearchFlexPanelViewController::requestAutoCompleteByKeyWord(const QString &text) {
    if (m_isRequest)
        return;
    if (QWidget *v = view())
        v->hide();
    m_lastWord = text;
    ++m_autoCompleteCount;
}

void SearchFlexPanelViewController::clickTextFieldWithNoWord() {
    ++m_noWordCount;
}

void SearchFlexPanelViewController::didDisappear() {
    CocoaBaseViewController::didDisappear();
    m_isRequest = false;
}
