// The camera panel beside the live screen: the cameras of a live channel in the rows of the
// related-video list, without paging. It marks the playing camera and tells its delegate which
// camera was chosen and when to retract.
#pragma once

#include "browse/AssembleListViewController.h"
#include "browse/LiveAssembleVCDelegate.h"

#include "uikit/WeakDelegate.h"

class LiveAssembleViewController : public AssembleListViewController {
    Q_OBJECT
public:
    LiveAssembleViewController(qint64 liveId, qint64 cameraId);

    void switchVideo(const std::shared_ptr<AssembleData> &entry, qint64 row,
                     qint64 column) override;
    void switchState(qint64 row, qint64 column) { switchPlayIcon(row, column); }
    void retractbuttonAction() override;

    // A camera id as the list carries it: decimal text; empty or not a number reads 0.
    static qint64 cameraIdOf(const AssembleData &entry);

    void setDelegate(LiveAssembleVCDelegate *delegate) { m_delegate = delegate; }
    LiveAssembleVCDelegate *delegate() const { return m_delegate.get(); }
    qint64 liveId() const { return m_liveId; }
    qint64 cameraId() const { return m_cameraId; }

protected:
    std::shared_ptr<MacJsonHttpOperation> buildFirstPageOperation() override;
    bool isPlaying(const AssembleData &entry) const override;

private:
    qint64 m_liveId;
    qint64 m_cameraId;
    WeakDelegate<LiveAssembleVCDelegate> m_delegate;
};
