/*
 * Builds a page with a row of three buttons and two tab views that share one rectangle below it.
 * loadView makes the buttons and their marks, and viewDidLoad then adds the tab views, since it
 * sizes them from the finished view. Each click handler shows one mark and hides the other two, so
 * the marks follow the last button clicked.
 */
#include "account/UserCenterViewController.h"

#include "account/UserCenterFavoriteView.h"
#include "account/UserCenterPlayRecordView.h"
#include "uikit/MainWindowAccess.h"

#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kTabTop = 60;
constexpr QSize kViewSize(900, 600);

QLabel *mark(QWidget *parent, const QRect &frame) {
    auto *label = new QLabel(parent);
    label->setGeometry(frame);
    label->setStyleSheet(QStringLiteral("background: rgb(248, 142, 27);"));
    return label;
}
} // namespace

// The page's widget may have deleted the tab views already as its children; the QPointers are null
// then and delete does nothing.
UserCenterViewController::~UserCenterViewController() {
    delete m_playRecordView.data();
    delete m_favoriteView.data();
}

QWidget *UserCenterViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("UserCenterViewController"));
    view->resize(kViewSize);
    m_backBtn = new QPushButton(QStringLiteral("返回"), view);
    m_backBtn->setGeometry(10, 10, 80, 30);
    m_playRecordBtn = new QPushButton(QStringLiteral("播放记录"), view);
    m_playRecordBtn->setGeometry(100, 10, 100, 30);
    m_favoriteBtn = new QPushButton(QStringLiteral("我的收藏"), view);
    m_favoriteBtn->setGeometry(210, 10, 100, 30);
    // Each mark repeats its button's x and width and lies 2 pixels below it: the buttons end at y
    // 40, the marks cover 42 to 44.
    m_backBtnFrame = mark(view, QRect(10, 42, 80, 2));
    m_playRecordBtnFrame = mark(view, QRect(100, 42, 100, 2));
    m_favoriteBtnFrame = mark(view, QRect(210, 42, 100, 2));
    connect(m_backBtn, &QAbstractButton::clicked, this, &UserCenterViewController::clickBack);
    connect(m_playRecordBtn, &QAbstractButton::clicked, this,
            &UserCenterViewController::clickPlayRecord);
    connect(m_favoriteBtn, &QAbstractButton::clicked, this,
            &UserCenterViewController::clickFavorite);
    return view;
}

void UserCenterViewController::viewDidLoad() {
    CocoaBaseViewController::viewDidLoad();
    QWidget *v = view();
    // At the 600-pixel height set in loadView, each tab gets 540 pixels starting at y 60.
    const QRect tab(0, kTabTop, v->width(), v->height() - kTabTop);
    m_playRecordView = UserCenterPlayRecordView::loadFromNib();
    m_playRecordView->setParent(v);
    m_playRecordView->setGeometry(tab);
    m_favoriteView = UserCenterFavoriteView::loadFromNib();
    m_favoriteView->setParent(v);
    m_favoriteView->setGeometry(tab);
    m_favoriteBtnFrame->hide();
    m_playRecordBtnFrame->show();
    m_backBtnFrame->hide();
}

void UserCenterViewController::clickFavorite() {
    showFavoriteView();
}

void UserCenterViewController::clickPlayRecord() {
    showPlayRecordView();
}

// Only the marks change here; the tab views keep their visibility.
void UserCenterViewController::clickBack() {
    m_favoriteBtnFrame->hide();
    m_playRecordBtnFrame->hide();
    m_backBtnFrame->show();
    MainWindowAccess::shared()->backToBeforeViewController();
}

void UserCenterViewController::showFavoriteView() {
    m_playRecordView->hide();
    m_favoriteView->show();
    m_favoriteBtnFrame->show();
    m_playRecordBtnFrame->hide();
    m_backBtnFrame->hide();
}

void UserCenterViewController::showPlayRecordView() {
    m_playRecordView->show();
    m_favoriteView->hide();
    m_playRecordBtnFrame->show();
    m_favoriteBtnFrame->hide();
    m_backBtnFrame->hide();
}
