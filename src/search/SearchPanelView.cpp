/*
 * Lays out a search bar and turns clicks and Enter into searches handed to a block set from
 * outside. The constructor builds the background and the buttons, while the text field comes only
 * with awakeFromNib, so code that can run earlier tests it for null. The back button takes a word
 * from the shared SearchWordBuffer, writes it into the field and then follows the same path as the
 * search button.
 */
#include "search/SearchPanelView.h"

#include "search/SearchViewTextField.h"
#include "search/SearchWordBuffer.h"

#include "uikit/BaseButton.h"
#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/NibFactory.h"

#include <QLabel>

namespace {
constexpr double kWidth = 1280;
constexpr QRectF kFieldFrame(305, 48, 440, 18);
// The field ends at x 745 (305 + 440) and the clear button spans 748 to 766, so both stay inside
// the background, which ends at 770. All frames share the centre line y 57, for example 40 + 34 /
// 2 and 48 + 18 / 2.
constexpr QRectF kFieldBackground(290, 40, 480, 34);
constexpr QRectF kClearFrame(748, 48, 18, 18);
constexpr QRectF kSearchFrame(780, 40, 90, 34);
constexpr QRectF kBackFrame(200, 41, 32, 32);
constexpr QRectF kHomeFrame(244, 41, 32, 32);
constexpr int kFieldFont = 14;

BaseButton *imageButton(QWidget *parent, const char *name, const char *hover, const QRectF &frame) {
    auto *button = new BaseButton(parent);
    ImageRegistry &images = ImageRegistry::shared();
    button->setImage(images.imageNamed(QString::fromLatin1(name)));
    button->cell()->setHoverImage(images.imageNamed(QString::fromLatin1(hover)));
    button->setCursor(Qt::PointingHandCursor);
    DesignGeometry::setFrame(button, frame);
    button->awakeFromNib();
    return button;
}
} // namespace

QVariantMap SearchPanelView::searchParameters() {
    return {{QStringLiteral("pageCount"), QStringLiteral("1")},
            {QStringLiteral("pageSize"), QStringLiteral("24")},
            {QStringLiteral("cols"), QStringLiteral("4")}};
}

SearchPanelView::SearchPanelView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SearchPanelView"));
    resize(int(kWidth), int(kHeight));
    auto *background = new QLabel(this);
    background->setPixmap(ImageRegistry::shared().imageNamed(QStringLiteral("SearchFieldBg.png")));
    DesignGeometry::setFrame(background, kFieldBackground);
    m_bgTF = background;
    m_backBtn = imageButton(this, "SearchBack1.png", "SearchBack2.png", kBackFrame);
    m_backBtn->setObjectName(QStringLiteral("SearchBackButton"));
    m_homeBtn = imageButton(this, "SearchHome1.png", "SearchHome2.png", kHomeFrame);
    m_homeBtn->setObjectName(QStringLiteral("SearchHomeButton"));
    m_searchBtn = imageButton(this, "SearchButton1.png", "SearchButton2.png", kSearchFrame);
    m_searchBtn->setObjectName(QStringLiteral("SearchButton"));
    m_deleteBtn = imageButton(this, kClearImage, kClearHoverImage, kClearFrame);
    m_deleteBtn->setObjectName(QStringLiteral("SearchClearButton"));
    connect(m_backBtn, &BaseButton::singleClicked, this, &SearchPanelView::clickBack);
    connect(m_homeBtn, &BaseButton::singleClicked, this, &SearchPanelView::clickHome);
    connect(m_searchBtn, &BaseButton::singleClicked, this, &SearchPanelView::clickSearch);
    connect(m_deleteBtn, &BaseButton::singleClicked, this, &SearchPanelView::clickDelete);
}

SearchPanelView *SearchPanelView::loadFromNib() {
    // The static's initialiser runs once, so the class is registered before the first load and not
    // again on later ones.
    static const bool registered = (NibFactory::registerClass<SearchPanelView>(), true);
    Q_UNUSED(registered);
    return NibFactory::load<SearchPanelView>();
}

void SearchPanelView::awakeFromNib() {
    m_textField = new SearchViewTextField(this);
    m_textField->setObjectName(QStringLiteral("SearchPanelField"));
    DesignGeometry::setFrame(m_textField, kFieldFrame);
    QFont font = m_textField->font();
    font.setPixelSize(kFieldFont);
    m_textField->setFont(font);
    m_textField->setFrame(false);
    connect(m_textField, &QLineEdit::textChanged, this, &SearchPanelView::controlTextDidChange);
    // Enter searches, like the search button, and goes no further.
    connect(m_textField, &QLineEdit::returnPressed, this, &SearchPanelView::clickSearch);
    m_textField->setFocus(Qt::OtherFocusReason);
}

QString SearchPanelView::getKeyWords() const {
    return m_textField ? m_textField->text() : QString();
}

void SearchPanelView::setKeyWords(const QString &text) {
    if (m_textField)
        m_textField->setText(text);
    // setText emits textChanged when the text differs, and controlTextDidChange may then hide the
    // button for lack of words, so showing it has to come last.
    m_deleteBtn->show();
}

void SearchPanelView::controlTextDidChange() {
    m_deleteBtn->setVisible(m_textField->haveWords());
}

void SearchPanelView::clickSearch() {
    // Without a block, a field or words the click does nothing. The block receives the fixed
    // parameters but not the words, which getKeyWords gives.
    if (m_searchBlock && m_textField && m_textField->haveWords())
        m_searchBlock(searchParameters());
}

void SearchPanelView::clickBack() {
    const QString word = SearchWordBuffer::singleton().popSearchWord();
    // A null word, unlike an empty one, is taken as nothing to go back to, and the home page is
    // shown instead.
    if (word.isNull()) {
        MainWindowAccess::shared()->showHome();
        return;
    }
    setKeyWords(word);
    clickSearch();
}

void SearchPanelView::clickHome() {
    MainWindowAccess::shared()->showHome();
}

void SearchPanelView::clickDelete() {
    // Hidden directly, so that this does not depend on the clearing below causing a textChanged
    // signal.
    m_deleteBtn->hide();
    if (m_textField)
        m_textField->clearWords();
}
