/*
 * Loads a channel's template and feeds it to the row list. requestByChannelId starts an operation,
 * didDownloadedJsonData filters its answer, and process, reached through complete with a delay,
 * stores the template and reloads the list. The list then pulls counts, heights and cells from
 * m_template, and clicks in a cell come back through its callback to jumpHandle.
 * m_templateOperation names the one request whose answer still counts.
 */
#include "browse/TemplateViewController.h"

#include "browse/Template.h"
#include "browse/TemplateCell.h"
#include "browse/TemplateData.h"
#include "browse/TemplateItem.h"
#include "browse/TemplateRowTypes.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/Classes/deprecated/mapping/DynamicCodingJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/ModelValue.h"
#include "platform/SystemOpener.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/ProgressIndicatorViews.h"
#include "uikit/RowListView.h"

#include <QPointer>
#include <QVBoxLayout>

TemplateViewController::TemplateViewController() = default;

// Only stores the id; nothing is loaded until a request is started.
TemplateViewController::TemplateViewController(qint64 channelId) : m_channelId(channelId) {}

TemplateViewController::~TemplateViewController() {
    m_template.reset();
    cancelOperation();
}

QWidget *TemplateViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("TemplateViewController"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *list = new RowListView(view);
    list->setObjectName(QStringLiteral("TemplateTableView"));
    layout->addWidget(list);
    // viewDidLoad reaches the list through tableView(), so it has to be set here.
    setTableView(list);
    return view;
}

void TemplateViewController::viewDidLoad() {
    CocoaTableViewController::viewDidLoad();
    QWidget *page = view();
    // Without this a plain child widget would not paint the Window colour set below.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, backgroundColor());
    page->setPalette(palette);
    tableView()->setBackgroundColor(backgroundColor());
    tableView()->setDataSource(this);
}

void TemplateViewController::didDisappear() {
    CocoaTableViewController::didDisappear();
    cancelOperation();
}

// The id is stored first because startOperation reads it. The running operation is cancelled
// before startOperation overwrites the pointer, as startOperation itself cancels nothing.
void TemplateViewController::requestByChannelId(qint64 channelId) {
    m_channelId = channelId;
    cancelOperation();
    startOperation();
    if (QWidget *page = view())
        ProgressIndicatorViews::showProgressIndicator(page, 0, true);
}

void TemplateViewController::startOperation() {
    m_handover.settle();
    // The id is sent as a signed 32-bit number in decimal, while m_channelId keeps the full value.
    m_templateOperation = Template::buildOperation(this, QString::number(qint32(m_channelId)));
    m_templateOperation->startOperation();
}

// Clearing the delegate matters because the operation is shared: another holder may keep it alive
// after the reset, and it must not call back into this controller. The null check lets
// didDisappear and the destructor both call this.
void TemplateViewController::cancelOperation() {
    if (!m_templateOperation)
        return;
    m_templateOperation->cancel();
    m_templateOperation->setDelegate(nullptr);
    m_templateOperation.reset();
}

void TemplateViewController::didDownloadedJsonData(JsonHttpOperation *operation,
                                                   const QVariant &object, const HttpError &error) {
    if (!jsonProcess(operation, object, error))
        return;
    // An answer from a cancelled or replaced operation stops here: after a cancel the pointer is
    // null, and after a new request it names another operation.
    if (!m_templateOperation || operation != m_templateOperation.get())
        return;
    auto answer = std::dynamic_pointer_cast<Template>(object.value<ArchivablePtr>());
    if (!answer)
        return;
    // Whether a template is already on show goes into the choice of delay, together with the 0.8
    // seconds meant for replacing one.
    const double delay = m_handover.handOver(bool(m_template), kReplaceDelaySeconds);
    complete(&TemplateViewController::process, answer, delay);
}

// The template is stored before the reload, since the list reads its rows from m_template.
void TemplateViewController::process(std::shared_ptr<Template> answer) {
    m_handover.settle();
    m_template = std::move(answer);
    if (RowListView *list = tableView())
        list->reloadData();
    if (QWidget *page = view())
        ProgressIndicatorViews::removeProgressIndicator(page);
}

// Before the first answer this gives an invalid variant, which the casts in viewForRow and
// heightOfRow turn into a null item.
QVariant TemplateViewController::rowItem(int row) const {
    const auto rows = m_template ? m_template->items() : nullptr;
    return rows ? rows->objectAtIndex(row) : QVariant();
}

int TemplateViewController::numberOfRows(RowListView *) {
    const auto rows = m_template ? m_template->items() : nullptr;
    return rows ? int(rows->count()) : 0;
}

QWidget *TemplateViewController::viewForRow(RowListView *list, int row) {
    const auto item = std::dynamic_pointer_cast<TemplateItem>(rowItem(row).value<ArchivablePtr>());
    if (!item)
        return nullptr;
    const auto entry = TemplateRowTypes::entryForType(item->type());
    if (!entry || !entry->dequeue)
        return nullptr;
    TemplateCell *cell = entry->dequeue(list);
    if (!cell)
        return nullptr;
    // The cell keeps this callback and may outlive the controller. QPointer turns null when the
    // controller is destroyed, so a late click does nothing.
    QPointer<TemplateViewController> self(this);
    cell->setContent(item->templateData().safeList(),
                     [self](const QVariant &data, const QVariant &ext) {
                         if (self)
                             self->jumpHandle(data, ext);
                     });
    return cell;
}

// Uses the same lookup as viewForRow, so a row that gets no view for want of an entry is also the
// one that shrinks to 1 point.
double TemplateViewController::heightOfRow(RowListView *, int row) {
    const auto item = std::dynamic_pointer_cast<TemplateItem>(rowItem(row).value<ArchivablePtr>());
    const auto entry = item ? TemplateRowTypes::entryForType(item->type()) : std::nullopt;
    return entry ? entry->height : TemplateRowTypes::kUnknownRowHeight;
}

QString TemplateViewController::jumpTypeOf(const DynamicCodingJsonData &item) {
    const QVariant named = item.valueForKey(QStringLiteral("jumpType"));
    return named.isValid() ? ModelValue(named).text() : QString::fromLatin1(kJumpVideoPlayer);
}

// Letter case is ignored, so "VideoPlayer" from the service matches "videoplayer".
bool TemplateViewController::isJumpType(const QString &jumpType, const char *type) {
    return jumpType.compare(QLatin1String(type), Qt::CaseInsensitive) == 0;
}

// A valid ext wins over data even when it is not a TemplateData; the click is then dropped and
// does not fall back to the row. A jump type outside the four does nothing.
void TemplateViewController::jumpHandle(const QVariant &data, const QVariant &ext) {
    const QVariant chosen = ext.isValid() ? ext : data;
    const auto target = std::dynamic_pointer_cast<TemplateData>(chosen.value<ArchivablePtr>());
    if (!target)
        return;
    const QString jumpType = jumpTypeOf(*target);
    const auto is = [&jumpType](const char *type) { return isJumpType(jumpType, type); };
    if (is(kJumpVideoPlayer))
        jumpToVideoPlayer(target);
    else if (is(kJumpVideoLibrary))
        jumpToVideolibrary(target);
    else if (is(kJumpBrowser))
        jumpToBrowser(target);
    else if (is(kJumpLivePlayer))
        jumpToLivePlayer(target);
}

void TemplateViewController::jumpToVideoPlayer(const std::shared_ptr<TemplateData> &target) {
    MainWindowAccess::shared()->playVideo(QString::number(target->commonId().integer()));
}

void TemplateViewController::jumpToVideolibrary(const std::shared_ptr<TemplateData> &target) {
    MainWindowAccess::shared()->showLibrary(int(qint32(target->commonId().integer())));
}

void TemplateViewController::jumpToLivePlayer(const std::shared_ptr<TemplateData> &target) {
    // The target is read for a live id only, so the camera is passed as 0.
    MainWindowAccess::shared()->playLive(target->commonId().integer(), 0);
}

void TemplateViewController::jumpToBrowser(const std::shared_ptr<TemplateData> &target) {
    const QString text = target->webUrl().trimmed();
    if (text.isEmpty())
        return;
    // Addresses from the service open in the browser only when they are web pages.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    SystemOpener::openURL(url);
}
