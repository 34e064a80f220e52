// The related-video panel beside the VOD screen: the videos related to the one playing, page by
// page as the list is scrolled to its end. It marks the playing entry (following the player to
// the next video) and tells its delegate what was chosen and when to retract.
#pragma once

#include "browse/AssembleListViewController.h"
#include "browse/VideoAssembleVCDelegate.h"

#include "uikit/RowListView.h"
#include "uikit/WeakDelegate.h"

#include "uikit/LoadingMore.h"

class VideoAssembleViewController : public AssembleListViewController {
    Q_OBJECT
public:
    explicit VideoAssembleViewController(const QString &videoId);
    ~VideoAssembleViewController() override;

    void process(std::shared_ptr<Assemble> answer) override;
    void processMore(std::shared_ptr<Assemble> answer);

    bool shouldSelectRow(RowListView *list, int row) override;
    void switchVideo(const std::shared_ptr<AssembleData> &entry, qint64 row,
                     qint64 column) override;
    void retractbuttonAction() override;
    // The paging check of one scroll or resize step.
    void prepareForNewDisplay();
    // Follows the player to the video it moved on to: the entry after the mark (the next
    // entry of a grid row, else the first of the next row, else the first of row 0) takes
    // the mark when it has that id; the delegate is not told.
    void switchNextByVideoId(const QString &videoId);

    void startMoreOperation();
    void cancelMoreOperation();

    void setDelegate(VideoAssembleVCDelegate *delegate) { m_delegate = delegate; }
    VideoAssembleVCDelegate *delegate() const { return m_delegate.get(); }
    QString videoId() const { return m_videoId; }
    MacJsonHttpOperation *moreOperation() const { return m_moreOperation.get(); }
    RowListView::Range oldRange() const { return m_oldRange; }
    LoadingMore *loading() const { return m_loading; }

protected:
    void viewDidLoad() override;
    std::shared_ptr<MacJsonHttpOperation> buildFirstPageOperation() override;
    bool isPlaying(const AssembleData &entry) const override;
    void didDownloadedOtherAnswer(JsonHttpOperation *operation,
                                  const std::shared_ptr<Assemble> &answer, bool accepted) override;

private:
    void hideLoading();

    QString m_videoId;
    std::shared_ptr<MacJsonHttpOperation> m_moreOperation;
    RowListView::Range m_oldRange;
    // The seen range before the running next-page request, put back when it fails.
    RowListView::Range m_rangeBeforeMore;
    QPointer<LoadingMore> m_loading;
    WeakDelegate<VideoAssembleVCDelegate> m_delegate;
};
