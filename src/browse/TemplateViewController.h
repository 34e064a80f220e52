// The page of a template channel: requests the channel's rows, shows each with the cell its row
// type names, and dispatches clicks on items by their jump type: a video or live channel in the
// player tab, a library in the catalogue page, a web page in the browser.
#pragma once

#include "uikit/AnswerHandover.h"
#include "uikit/CocoaTableViewController.h"
#include "uikit/RowListDataSource.h"

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"

#include <QVariant>

#include <memory>

class DynamicCodingJsonData;
class MacJsonHttpOperation;
class Template;
class TemplateData;

class TemplateViewController : public CocoaTableViewController,
                               public JsonHttpOperationDelegate,
                               public RowListDataSource {
    Q_OBJECT
public:
    static constexpr double kReplaceDelaySeconds = 0.8;
    static constexpr const char *kJumpVideoPlayer = "videoplayer";
    static constexpr const char *kJumpVideoLibrary = "videolibrary";
    static constexpr const char *kJumpBrowser = "browser";
    static constexpr const char *kJumpLivePlayer = "liveplayer";
    static inline const QColor backgroundColor() { return QColor(245, 245, 245); }

    // The jump type an item names: one that names none (no "jumpType", or null) plays its
    // video; an empty name is a jump type too, one that nothing answers to.
    static QString jumpTypeOf(const DynamicCodingJsonData &item);
    static bool isJumpType(const QString &jumpType, const char *type);

    TemplateViewController();
    explicit TemplateViewController(qint64 channelId);
    ~TemplateViewController() override;

    // Loads the page of a channel; the rows on show stay under the spinner until then.
    void requestByChannelId(qint64 channelId);
    qint64 channelId() const { return m_channelId; }
    std::shared_ptr<Template> currentTemplate() const { return m_template; }
    MacJsonHttpOperation *templateOperation() const { return m_templateOperation.get(); }

    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override;
    void process(std::shared_ptr<Template> answer);

    int numberOfRows(RowListView *list) override;
    QWidget *viewForRow(RowListView *list, int row) override;
    double heightOfRow(RowListView *list, int row) override;
    bool shouldSelectRow(RowListView *, int) override { return false; }

    // A tap of a row cell: `ext` is the tapped sub-entry, when there is one.
    void jumpHandle(const QVariant &data, const QVariant &ext);
    void jumpToVideoPlayer(const std::shared_ptr<TemplateData> &target);
    void jumpToVideolibrary(const std::shared_ptr<TemplateData> &target);
    void jumpToLivePlayer(const std::shared_ptr<TemplateData> &target);
    void jumpToBrowser(const std::shared_ptr<TemplateData> &target);

    void startOperation();
    void cancelOperation();

    void didDisappear() override;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    QVariant rowItem(int row) const;

    std::shared_ptr<Template> m_template;
    std::shared_ptr<MacJsonHttpOperation> m_templateOperation;
    AnswerHandover m_handover;
    qint64 m_channelId = 0;
};
