// The drop-down under the top bar's search field: suggestions while the user types, the
// search history and hot words on an empty field. It floats over the pages as a child of
// the main view controller.
#pragma once

#include "uikit/CocoaBaseViewController.h"

#include <QString>

class SearchFlexPanelViewController : public CocoaBaseViewController {
    Q_OBJECT
public:
    // Creates the drop-down under the search field and registers it with the main view.
    static SearchFlexPanelViewController *create();

    // Asks for suggestions for `text` (nothing while a suggestion request is in flight).
    void requestAutoCompleteByKeyWord(const QString &text);
    // Shows the history and the hot words when hot words exist.
    void clickTextFieldWithNoWord();
    void didDisappear() override;

    QString lastAutoCompleteWord() const { return m_lastWord; }
    int autoCompleteCount() const { return m_autoCompleteCount; }
    int noWordCount() const { return m_noWordCount; }
    bool isSuggestionRequest() const { return m_isRequest; }
    void setSuggestionRequest(bool inFlight) { m_isRequest = inFlight; }

protected:
    QWidget *loadView() override;

private:
    QString m_lastWord;
    int m_autoCompleteCount = 0;
    int m_noWordCount = 0;
    bool m_isRequest = false;
};
