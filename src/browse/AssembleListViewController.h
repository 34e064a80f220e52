// What the related-video panel and the camera panel share: a rounded translucent panel with a
// retract button and a list of rows in three layouts, the first-page request on the cached
// road, and the mark of the playing entry, moved without reloading.
#pragma once

#include "uikit/AnswerHandover.h"
#include "uikit/CocoaTableViewController.h"
#include "uikit/RowListDataSource.h"

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"

#include <QAbstractButton>
#include <QPointer>

#include <memory>

class Assemble;
class AssembleCell;
class AssembleData;
class AssembleItem;
class MacJsonHttpOperation;

class AssembleListViewController : public CocoaTableViewController,
                                   public JsonHttpOperationDelegate,
                                   public RowListDataSource {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 480;
    // A changed network list replaces the cached one shown after this delay.
    static constexpr double kReplaceDelaySeconds = 0.8;

    ~AssembleListViewController() override;

    void didAppear(QObject *sender) override;
    void didDisappear() override;

    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override;
    // Shows a first-page answer in place of the list shown.
    virtual void process(std::shared_ptr<Assemble> answer);

    int numberOfRows(RowListView *list) override;
    QWidget *viewForRow(RowListView *list, int row) override;
    double heightOfRow(RowListView *list, int row) override;
    bool shouldSelectRow(RowListView *list, int row) override;

    // Marks the first entry of `answer` that the subclass's rule matches, its rows counted
    // from `rowOffset`; no match leaves the mark.
    void setCurrentIndex(const std::shared_ptr<Assemble> &answer, qint64 rowOffset = 0);
    // Moves the mark: the old marked row's view (when the list has one) loses its playing
    // look, the new row's view (when it has one) takes it. No view is made.
    void switchPlayIcon(qint64 row, qint64 column);
    virtual void switchVideo(const std::shared_ptr<AssembleData> &entry, qint64 row,
                             qint64 column) = 0;
    virtual void retractbuttonAction() = 0;

    void startOperation();
    void cancelOperation();

    std::shared_ptr<Assemble> assemble() const { return m_assemble; }
    MacJsonHttpOperation *assembleOperation() const { return m_assembleOperation.get(); }
    qint64 currentRow() const { return m_currentRow; }
    qint64 currentColumn() const { return m_currentColumn; }
    QWidget *backView() const { return m_backView; }
    QAbstractButton *retractButton() const { return m_retractButton; }
    // The row's model (null out of range) and whether its layout is "single".
    std::shared_ptr<AssembleItem> rowAt(qint64 row) const;
    bool isSingleRow(qint64 row) const;

protected:
    AssembleListViewController();
    QWidget *loadView() override;
    void viewDidLoad() override;

    virtual std::shared_ptr<MacJsonHttpOperation> buildFirstPageOperation() = 0;
    virtual bool isPlaying(const AssembleData &entry) const = 0;
    // Answers of operations other than the first page's; the default drops them.
    virtual void didDownloadedOtherAnswer(JsonHttpOperation *, const std::shared_ptr<Assemble> &,
                                          bool /*accepted*/) {}
    // The list changed its rows: the subclass records what it needs.
    virtual void listDidReload() {}
    void reloadList();
    const std::shared_ptr<MacJsonHttpOperation> &assembleOperationRef() const {
        return m_assembleOperation;
    }
    AssembleCell *cellAtRow(qint64 row) const;

    std::shared_ptr<Assemble> m_assemble;

private:
    std::shared_ptr<MacJsonHttpOperation> m_assembleOperation;
    AnswerHandover m_handover;
    qint64 m_currentRow = -1;
    qint64 m_currentColumn = -1;
    QPointer<QWidget> m_backView;
    QPointer<QAbstractButton> m_retractButton;
};
