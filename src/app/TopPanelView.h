// The search box in the top bar: magnifier, text field and clear button. While the user types
// it asks the drop-down for suggestions, on an empty field it opens the history and hot words,
// and Enter or the magnifier searches; every action waits while a search is in flight.
#pragma once

#include "app/ImageButton.h"
#include "search/SearchViewTextField.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

class NSEventMontor;
class SearchFlexPanelViewController;

class TopPanelView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kMagnifierImage = "SearchMagnifier1.png";
    static constexpr const char *kForkImage = "SearchFork1.png";
    static constexpr int kMaximumLength = 50;

    explicit TopPanelView(QWidget *parent = nullptr);
    ~TopPanelView() override;

    // Builds the box (size it first: the layout is placed from its bottom edge).
    void awakeFromNib();

    // The focus rule for a left mouse-down at `point` in the coordinates of `window`: the box
    // decides where the keyboard focus goes on every left click in the application.
    void handlePointContain(const QPointF &point, const QWidget *window);
    void clickClose();
    void controlTextDidChange();
    void clickSearch();
    void searchWords(const QString &word);
    void handleClick();
    // The field shows `text`; the clear button follows.
    void setKeyWords(const QString &text);
    // True when a view of the main window, not the window itself, has the keyboard focus.
    bool isFirstReponse() const;

    SearchViewTextField *textField() const { return m_textField; }
    ImageButton *magnify() const { return m_magnify; }
    ImageButton *fork() const { return m_fork; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static bool searchInFlight();
    static SearchFlexPanelViewController *dropDown();

    NSEventMontor *m_eventMontor = nullptr;
    QPointer<ImageButton> m_magnify;
    QPointer<ImageButton> m_fork;
    QPointer<SearchViewTextField> m_textField;
};
