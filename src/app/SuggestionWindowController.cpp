/*
 * Builds a fixed-size window around a read-only text and fills it from one network answer while
 * the window runs modally. create() blocks in the modal run, and windowDidLoad() sends the
 * request. The answer comes back through didDownloadedJsonData(), which either stops on a failure
 * or passes it on to have its messages joined and shown. A failed answer leaves the text as it
 * was.
 */
#include "app/SuggestionWindowController.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "app/MainWindowController.h"
#include "app/SuggestionViewInfo.h"
#include "app/SuggestionViewInfoOperation.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/ProgressIndicatorViews.h"
#include "uikit/RoundedWindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
constexpr QSize kSuggestionWindowSize(420, 320);
constexpr unsigned kSmallControlSize = 1;

// The window class of the help window.
class SuggestionWindow : public RoundedWindow {
public:
    SuggestionWindow() : RoundedWindow(kSuggestionWindowSize) {
        setObjectName(QStringLiteral("SuggestionWindow"));
        setWindowTitle(QStringLiteral("帮助信息"));
    }
};
} // namespace

// The local pointer keeps the controller alive for as long as the modal run lasts.
std::shared_ptr<SuggestionWindowController> SuggestionWindowController::create() {
    auto controller = CocoaBaseWindowController::create<SuggestionWindowController>();
    MainWindowController::singleton()->runModalChildWindow(controller);
    return controller;
}

QWidget *SuggestionWindowController::loadWindow() {
    auto *w = new SuggestionWindow;
    m_suggestionView = new QWidget(w);
    m_suggestionView->setGeometry(QRect(QPoint(), kSuggestionWindowSize));
    auto *title = new QLabel(QStringLiteral("帮助信息"), m_suggestionView);
    title->setGeometry(20, 16, 380, 24);
    QFont font = title->font();
    font.setPixelSize(16);
    title->setFont(font);
    m_textField = new QPlainTextEdit(m_suggestionView);
    m_textField->setGeometry(20, 52, 380, 200);
    m_textField->setReadOnly(true);
    m_textField->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A word longer than a line is broken inside the word, so long text needs no sideways
    // scrolling.
    m_textField->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_textField->setFrameShape(QFrame::NoFrame);
    m_textField->setPlainText(QString::fromUtf8(kInitialText));
    m_okBtn = new QPushButton(QStringLiteral("关闭"), m_suggestionView);
    // Centred in the 420 wide window: (420 - 100) / 2 = 160. The bottom edge is at 268 + 32 = 300,
    // which leaves 20 of the 320 height.
    m_okBtn->setGeometry(160, 268, 100, 32);
    connect(m_okBtn, &QPushButton::clicked, this, &SuggestionWindowController::clickClose);
    return w;
}

void SuggestionWindowController::windowDidLoad() {
    CocoaBaseWindowController::windowDidLoad();
    requestSuggestionInfo();
}

void SuggestionWindowController::requestSuggestionInfo() {
    if (m_suggestionView)
        ProgressIndicatorViews::showProgressIndicator(m_suggestionView, kSmallControlSize, true);
    // On a repeated call the older request is cancelled and its slot overwritten, so its late
    // answer no longer passes the pointer comparison in didDownloadedJsonData().
    if (m_suggestInfoOperation)
        m_suggestInfoOperation->cancel();
    // Stored before it is started, so that an answer finds its operation in the slot however early
    // it arrives.
    m_suggestInfoOperation = SuggestionViewInfoOperation::getSuggestionViewInfoWithDelegate(this);
    m_suggestInfoOperation->startOperation();
}

void SuggestionWindowController::didDownloadedJsonData(JsonHttpOperation *operation,
                                                       const QVariant &object,
                                                       const HttpError &error) {
    // An object that is empty or of another type casts to null and takes the failure path below.
    const auto answer = std::dynamic_pointer_cast<MacJsonData>(object.value<ArchivablePtr>());
    if (!answer || error.isError()) {
        if (m_suggestionView)
            ProgressIndicatorViews::removeProgressIndicator(m_suggestionView);
        if (m_suggestInfoOperation)
            m_suggestInfoOperation->cancel();
        return;
    }
    if (m_suggestInfoOperation && operation == m_suggestInfoOperation.get())
        processSuggestionInfoOperation(answer);
}

void SuggestionWindowController::processSuggestionInfoOperation(
    const std::shared_ptr<MacJsonData> &answer) {
    if (m_suggestionView)
        ProgressIndicatorViews::removeProgressIndicator(m_suggestionView);
    // This code comes from the answer's body and is separate from the HttpError tested earlier: a
    // transfer can succeed and still carry a refusal.
    if (!answer || qint32(answer->err_code().integer()) != 200)
        return;
    // Messages are joined without a separator: "A" and "B" show as "AB", so line breaks have to be
    // part of the messages.
    QString text;
    if (const auto info = answer->data().object<SuggestionViewInfo>())
        for (const QVariant &message : info->messages().variant().toList())
            text += message.toString();
    if (m_textField)
        m_textField->setPlainText(text);
}

// Ends the modal run in which create() is waiting.
void SuggestionWindowController::clickClose() {
    MainWindowAccess::closeModalChildWindow(this);
}
