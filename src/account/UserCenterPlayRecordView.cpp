/*
 * Requests the play history and keeps the records of a successful answer. One operation is current
 * at a time; didDownloadedJsonData() accepts only its answer and schedules
 * processPlayRecordOperation(), which fills m_playRecordArr and then calls handlerPlayHistory().
 */
#include "account/UserCenterPlayRecordView.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "account/PlayRecordPlayHistory.h"
#include "account/PlayRecordPlayHistoryOperation.h"
#include "uikit/DefaultModeScheduler.h"

#include <QPointer>

UserCenterPlayRecordView::UserCenterPlayRecordView() {
    setObjectName(QStringLiteral("UserCenterPlayRecordView"));
    // A plain child widget does not paint its Window colour by itself, so the grey set below needs
    // this.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::gray);
    setPalette(p);
}

UserCenterPlayRecordView *UserCenterPlayRecordView::loadFromNib() {
    return new UserCenterPlayRecordView;
}

UserCenterPlayRecordView::~UserCenterPlayRecordView() {
    m_playRecordArr.clear();
    if (m_playRecordOperation) {
        // Detached first, so that cancelling cannot report to the view while it is being
        // destroyed.
        m_playRecordOperation->setDelegate(nullptr);
        m_playRecordOperation->cancel();
    }
}

void UserCenterPlayRecordView::requestPlayRecordByDictionary(
    const std::optional<QVariantMap> &params) {
    if (!params)
        return;
    if (m_playRecordOperation)
        m_playRecordOperation->cancel();
    m_playRecordOperation =
        PlayRecordPlayHistoryOperation::getPlayHistoryWithDelegate(this, *params);
    m_playRecordOperation->startOperation();
}

void UserCenterPlayRecordView::didDownloadedJsonData(JsonHttpOperation *operation,
                                                     const QVariant &object,
                                                     const HttpError &error) {
    const auto answer = std::dynamic_pointer_cast<MacJsonData>(object.value<ArchivablePtr>());
    // Failed answers and those of a replaced operation end here and leave the first-answer flag
    // set.
    if (!answer || error.isError() || !m_playRecordOperation ||
        operation != m_playRecordOperation.get())
        return;
    const double delay = m_isFirstGetPlayRecord ? 0 : kLaterAnswerDelay;
    DefaultModeScheduler::shared().perform(this, delay, [self = QPointer(this), answer] {
        if (self)
            self->processPlayRecordOperation(answer);
    });
    // Cleared on scheduling, not on handling: a code other than 200 also counts as the first
    // answer, and the next one waits 0.8 seconds.
    m_isFirstGetPlayRecord = false;
}

void UserCenterPlayRecordView::processPlayRecordOperation(
    const std::shared_ptr<MacJsonData> &answer) {
    // With any other code the records from the last good answer stay.
    if (!answer || answer->err_code().integer() != 200)
        return;
    // The new records replace the old ones rather than adding to them, and must be in place before
    // the handler runs.
    m_playRecordArr = answer->data().objects<PlayRecordPlayHistory>();
    handlerPlayHistory();
}
