/*
 * Loads the cameras of one live channel and remembers the id of the playing one, which isPlaying
 * compares with each entry's id. Choosing a camera updates that id first, then the mark in the
 * list, then the delegate.
 */
#include "browse/LiveAssembleViewController.h"

#include "browse/Assemble.h"
#include "browse/AssembleData.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/ModelValue.h"

LiveAssembleViewController::LiveAssembleViewController(qint64 liveId, qint64 cameraId)
    : m_liveId(liveId), m_cameraId(cameraId) {}

std::shared_ptr<MacJsonHttpOperation> LiveAssembleViewController::buildFirstPageOperation() {
    return Assemble::buildLiveOperation(this, m_liveId);
}

qint64 LiveAssembleViewController::cameraIdOf(const AssembleData &entry) {
    return ModelValue(entry.videoId()).integer();
}

bool LiveAssembleViewController::isPlaying(const AssembleData &entry) const {
    // An id that is empty or not a number reads 0, so such an entry matches while m_cameraId is 0.
    return cameraIdOf(entry) == m_cameraId;
}

void LiveAssembleViewController::switchVideo(const std::shared_ptr<AssembleData> &entry, qint64 row,
                                             qint64 column) {
    // Set before the delegate is called, so cameraId() already gives the new camera inside the
    // callback. The entry must not be null.
    m_cameraId = cameraIdOf(*entry);
    switchState(row, column);
    if (LiveAssembleVCDelegate *delegate = m_delegate.get())
        delegate->switchVideo(this, m_liveId, m_cameraId);
}

void LiveAssembleViewController::retractbuttonAction() {
    if (LiveAssembleVCDelegate *delegate = m_delegate.get())
        delegate->assembleDidRetract(this);
}
