// The help message window: a modal child window of the main window that asks the
// service for its help messages while a spinner turns and shows them as one plain text.
#pragma once

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"
#include "uikit/CocoaBaseWindowController.h"

#include <QPointer>

#include <memory>

class MacJsonData;
class MacJsonHttpOperation;
#include <QPlainTextEdit>
#include <QPushButton>

class SuggestionWindowController : public CocoaBaseWindowController,
                                   public JsonHttpOperationDelegate {
    Q_OBJECT
public:
    static constexpr const char *kInitialText = "暂无帮助信息";

    // Creates the window, runs it modally and returns after it was closed; the caller
    // holds the controller from then on (the main window's child list let it go).
    static std::shared_ptr<SuggestionWindowController> create();

    void requestSuggestionInfo();
    // Applied at once, also during the modal run: the window's own answer does not wait
    // for the default mode.
    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override;
    void processSuggestionInfoOperation(const std::shared_ptr<MacJsonData> &answer);
    void clickClose();

    QWidget *suggestionView() const { return m_suggestionView; }
    QPlainTextEdit *textField() const { return m_textField; }
    QPushButton *okBtn() const { return m_okBtn; }
    MacJsonHttpOperation *suggestInfoOperation() const { return m_suggestInfoOperation.get(); }

protected:
    QWidget *loadWindow() override;
    void windowDidLoad() override;

private:
    std::shared_ptr<MacJsonHttpOperation> m_suggestInfoOperation;
    QPointer<QWidget> m_suggestionView;
    QPointer<QPlainTextEdit> m_textField;
    QPointer<QPushButton> m_okBtn;
};
