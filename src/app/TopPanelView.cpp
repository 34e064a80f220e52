/*
 * Draws the search box and turns typing, Enter and clicks into drop-down content or a full search.
 * Edits reach controlTextDidChange(), which drives the drop-down; Enter and the magnifier reach
 * clickSearch(), which picks the word for searchWords() to record, show and request. A mouse
 * monitor moves the focus and closes the drop-down. While a search is in flight, edits, clearing
 * and further searches are turned away by an early return. awakeFromNib() has to run before input
 * or words reach the panel, because it creates the children that the handlers use untested.
 */
#include "app/TopPanelView.h"

#include "app/ContentViewController.h"
#include "app/ImageButton.h"
#include "app/MainViewController.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/TopViewController.h"
#include "search/SearchFlexPanelViewController.h"
#include "search/SearchPanelView.h"
#include "search/SearchViewController.h"
#include "search/SearchViewTextField.h"
#include "search/VyroTVSearchRecords.h"
#include "uikit/CustomTextFieldFormatter.h"
#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"
#include "uikit/NSEventMontor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TopPanelView::TopPanelView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TopPanelView"));
}

// The monitor has no parent object to free it, so it is unregistered and deleted here.
TopPanelView::~TopPanelView() {
    if (m_eventMontor) {
        m_eventMontor->removeMonitor();
        delete m_eventMontor;
        m_eventMontor = nullptr;
    }
}

void TopPanelView::awakeFromNib() {
    ImageRegistry &images = ImageRegistry::shared();

    m_magnify = new ImageButton(this);
    m_magnify->setObjectName(QStringLiteral("magnify"));
    m_magnify->setImage(images.imageNamed(QString::fromLatin1(kMagnifierImage)));
    const QSize magnifierSize = images.sizeOfImage(QString::fromLatin1(kMagnifierImage));
    DesignGeometry::setFrame(m_magnify,
                             QRectF(6, 3, magnifierSize.width(), magnifierSize.height() + 2));
    connect(m_magnify, &QAbstractButton::clicked, this, &TopPanelView::clickSearch);

    m_fork = new ImageButton(this);
    m_fork->setObjectName(QStringLiteral("fork"));
    m_fork->setImage(images.imageNamed(QString::fromLatin1(kForkImage)));
    const QSize forkSize = images.sizeOfImage(QString::fromLatin1(kForkImage));
    DesignGeometry::setFrame(m_fork, QRectF(119, 7, forkSize.width(), forkSize.height() + 2));
    connect(m_fork, &QAbstractButton::clicked, this, &TopPanelView::clickClose);
    // Hidden while the field is empty; controlTextDidChange() and setKeyWords() show it once there
    // are words.
    m_fork->hide();

    m_textField = new SearchViewTextField(this);
    // In design units the field ends at 27 + 90 = 117, which leaves 2 before the fork at 119.
    DesignGeometry::setFrame(m_textField, QRectF(27, 1, 90, 18));
    QFont font = m_textField->font();
    font.setPixelSize(13);
    m_textField->setFont(font);
    // textEdited fires for the user's edits but not for setText(), so code can fill the field
    // without opening the drop-down or asking for completions.
    connect(m_textField, &QLineEdit::textEdited, this, &TopPanelView::controlTextDidChange);

    // Enter is the box's own: it searches and goes no further (the window would hand it
    // on as a key notification).
    m_textField->installEventFilter(this);

    // The focus rule runs as the window receives a click, before Qt gives the clicked
    // view the focus: the click then focuses what it hits.
    m_eventMontor = new NSEventMontor;
    // The pointer turns null when the panel is destroyed, so a callback that comes later does
    // nothing; a captured raw pointer would dangle.
    QPointer<TopPanelView> weakSelf(this);
    m_eventMontor->addMonitor(
        [weakSelf](QMouseEvent *, QWidget *eventWindow, const QPointF &location) {
            if (weakSelf)
                weakSelf->handlePointContain(location, eventWindow);
        },
        NSEventMontor::LeftMouseDown);

    // setValidator() does not take ownership; the formatter is freed with the field because the
    // field is its parent.
    auto *formatter = new CustomTextFieldFormatter(m_textField);
    formatter->setMaximumLength(kMaximumLength);
    m_textField->setValidator(formatter);
}

bool TopPanelView::eventFilter(QObject *watched, QEvent *event) {
    // Return and Enter search, whatever the length of a text that code put into the field
    // (the length limit is for edits); every other key (arrows included) is the field's.
    if (watched == m_textField && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            key->accept();
            clickSearch();
            // True stops the key here, so the field itself never handles it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TopPanelView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(220, 220, 220), 1));
    painter.setBrush(QColor(242, 242, 242));
    // Moving the edges in by half a pixel keeps the 1 wide pen inside the widget: at height 20 the
    // outline runs from 0.5 to 19.5 and the stroke covers 0 to 20. Half the height as radius gives
    // round ends.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0,
                            height() / 2.0);
}

// The guard shared by the input handlers and searchWords(). A missing search page counts as no
// search.
bool TopPanelView::searchInFlight() {
    SearchViewController *search = MainWindowController::singleton()->searchViewController();
    return search && search->getIsRequest();
}

// Finds a drop-down that already exists and never creates one, so a null result lets callers
// decide whether to make it.
SearchFlexPanelViewController *TopPanelView::dropDown() {
    MainViewController *main = MainWindowController::singleton()->mainViewController();
    return main ? main->childVCByClass<SearchFlexPanelViewController>() : nullptr;
}

void TopPanelView::handlePointContain(const QPointF &point, const QWidget *eventWindow) {
    // Clicks in other windows (a modal dialog, a menu) are outside the box.
    const std::optional<QPointF> local = NSEventMontor::locationInView(this, eventWindow, point);
    bool inDropDown = false;
    if (SearchFlexPanelViewController *panel = dropDown()) {
        QWidget *panelView = panel->view();
        if (panelView && panelView->isVisible()) {
            // geometry() is in the parent's coordinates, so the point is mapped to the parent; the
            // box test below uses rect() and the panel's own coordinates.
            const std::optional<QPointF> inMain =
                NSEventMontor::locationInView(panelView->parentWidget(), eventWindow, point);
            inDropDown = inMain && panelView->geometry().contains(inMain->toPoint());
        }
    }
    // A point that could not be mapped counts as outside.
    const bool inBox = local && rect().contains(local->toPoint());
    if (!inDropDown && !inBox)
        SearchFlexPanelViewController::closeDropDown();
    // A click in the drop-down takes the else branch too: the drop-down stays open, but the focus
    // leaves the field. In the box, existing words are selected for overtyping, while an empty
    // field brings up the drop-down for no words.
    if (inBox) {
        m_textField->setFocus(Qt::MouseFocusReason);
        if (m_textField->haveWords())
            m_textField->selectAll();
        else
            handleClick();
    } else {
        // The window itself becomes the first responder; the click goes on and may give
        // the focus to what it hits.
        if (auto *main = qobject_cast<MainWindow *>(window()))
            main->makeFirstResponder(nullptr, Qt::MouseFocusReason);
        else
            window()->setFocus(Qt::MouseFocusReason);
    }
}

// Does nothing during a search, so the box keeps the word being looked for.
void TopPanelView::clickClose() {
    if (searchInFlight())
        return;
    m_textField->setFocus(Qt::OtherFocusReason);
    m_textField->clearWords();
    m_fork->hide();
}

void TopPanelView::controlTextDidChange() {
    if (searchInFlight())
        return;
    if (m_textField->haveWords()) {
        // An open drop-down is reused; a new one is created only if none is found.
        SearchFlexPanelViewController *panel = dropDown();
        if (!panel)
            panel = SearchFlexPanelViewController::create();
        if (panel)
            panel->requestAutoCompleteByKeyWord(m_textField->text());
        m_fork->show();
    } else {
        handleClick();
        m_fork->hide();
    }
}

void TopPanelView::clickSearch() {
    if (searchInFlight())
        return;
    if (m_textField->haveWords()) {
        searchWords(m_textField->text());
        return;
    }
    // With an empty field the placeholder is searched, but only if at least one earlier search is
    // recorded. With the placeholder "abc" and one record, "abc" is searched; with no records
    // nothing happens. The records are only tested for emptiness and do not supply the word.
    const QStringList records = VyroTVSearchRecords::singleton().getSearchRecords();
    const QString placeholder = m_textField->placeholderText();
    if (!records.isEmpty() && !placeholder.isEmpty()) {
        m_textField->setText(placeholder);
        searchWords(placeholder);
    }
}

void TopPanelView::searchWords(const QString &word) {
    if (word.isEmpty() || searchInFlight())
        return;
    // Read before the screens change, so the request carries the values as they stood when the
    // search was asked for.
    const QVariantMap params = SearchPanelView::searchParameters();
    VyroTVSearchRecords::singleton().addRecord(word);
    // Needed for words that did not come from the field, such as those from
    // MainWindowControllerAccess::searchWords().
    setKeyWords(word);
    SearchFlexPanelViewController::closeDropDown();
    MainWindowController *mwc = MainWindowController::singleton();
    mwc->contentViewController()->switchSearchViewController();
    // Takes the top bar out of the play state when the search starts from the player tab.
    mwc->topViewController()->switchLibrary();
    SearchViewController *search = mwc->searchViewController();
    if (QWidget *v = search->view())
        DesignGeometry::setFrameOrigin(v, QPointF(0, 0));
    search->setKeyWords(word);
    search->requestSearchResultByKeyWord(word, params);
}

// Shows the drop-down for an empty field, both on a click in the box and when an edit removes the
// last word.
void TopPanelView::handleClick() {
    SearchFlexPanelViewController *panel = dropDown();
    if (!panel)
        panel = SearchFlexPanelViewController::create();
    if (panel)
        panel->clickTextFieldWithNoWord();
}

// Does not test for a running search, so the shown word can be replaced at any time. The fork
// follows what the field holds after the change.
void TopPanelView::setKeyWords(const QString &text) {
    m_textField->setText(text);
    m_fork->setVisible(m_textField->haveWords());
}

// Focus on the window itself counts as none, the state an outside click asks for in
// handlePointContain(). focusWidget() remembers the focus child of an inactive window too, so the
// answer does not depend on the window being active.
bool TopPanelView::isFirstReponse() const {
    const QWidget *w = window();
    const QWidget *focus = w ? w->focusWidget() : nullptr;
    return focus && focus != w;
}
