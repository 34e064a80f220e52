// The search bar at the top of the search result page: its own search field, the search
// button (and Enter), the back button that walks the stack of searched words, the home button
// and the clear button.
#pragma once

#include "search/SearchViewTextField.h"

#include "uikit/BaseButton.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class SearchPanelView : public QWidget {
    Q_OBJECT
public:
    using SearchBlock = std::function<void(const QVariantMap &)>;
    static constexpr double kHeight = 112;
    static constexpr const char *kClearImage = "SearchBigFork1.png";
    static constexpr const char *kClearHoverImage = "SearchBigFork2.png";

    // {"pageCount": "1", "pageSize": "24", "cols": "4"}: every search of a search box.
    static QVariantMap searchParameters();

    explicit SearchPanelView(QWidget *parent = nullptr);
    static SearchPanelView *loadFromNib();
    void awakeFromNib();

    QString getKeyWords() const;
    // Writes the text and shows the clear button (also for an empty text).
    void setKeyWords(const QString &text);
    // A search hands the page the fixed first-page parameters through this.
    SearchBlock searchBlock() const { return m_searchBlock; }
    void setSearchBlock(SearchBlock block) { m_searchBlock = std::move(block); }

    void clickSearch();
    void clickBack();
    void clickHome();
    void clickDelete();
    void controlTextDidChange();

    SearchViewTextField *textField() const { return m_textField; }
    BaseButton *backBtn() const { return m_backBtn; }
    BaseButton *searchBtn() const { return m_searchBtn; }
    BaseButton *homeBtn() const { return m_homeBtn; }
    BaseButton *deleteBtn() const { return m_deleteBtn; }
    QWidget *bgTF() const { return m_bgTF; }

private:
    QPointer<SearchViewTextField> m_textField;
    QPointer<BaseButton> m_backBtn;
    QPointer<BaseButton> m_searchBtn;
    QPointer<BaseButton> m_homeBtn;
    QPointer<BaseButton> m_deleteBtn;
    QPointer<QWidget> m_bgTF;
    SearchBlock m_searchBlock;
};
