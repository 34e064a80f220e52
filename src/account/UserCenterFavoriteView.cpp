/*
 * Sends four kinds of favourite request and takes their answers through one callback. Each kind
 * has a Request slot with its current operation, its handler and a flag for the first answer.
 * request() replaces the slot's operation, and didDownloadedJsonData() finds the slot by the
 * operation's address and schedules the handler. The handlers only count the answer in m_handled
 * after reading its code.
 */
#include "account/UserCenterFavoriteView.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "account/UserCenterAddFavoriteItemOperation.h"
#include "account/UserCenterFavoriteListOperation.h"
#include "account/UserCenterRemoveFavoriteItemOperation.h"
#include "account/UserCenterSynchronousOperation.h"
#include "uikit/DefaultModeScheduler.h"

#include <QPointer>

UserCenterFavoriteView::UserCenterFavoriteView() {
    setObjectName(QStringLiteral("UserCenterFavoriteView"));
}

UserCenterFavoriteView *UserCenterFavoriteView::loadFromNib() {
    return new UserCenterFavoriteView;
}

UserCenterFavoriteView::~UserCenterFavoriteView() {
    m_favoriteListArr.clear();
    // The delegate is cleared before cancel(), so that nothing the cancelling sets off can call
    // back into a view being destroyed.
    for (Request *slot : {&m_favoriteList, &m_addFavoriteItem, &m_removeFavoriteItem, &m_sys}) {
        if (slot->operation) {
            slot->operation->setDelegate(nullptr);
            slot->operation->cancel();
        }
    }
}

void UserCenterFavoriteView::request(Request &slot, const Builder &build,
                                     const std::optional<QVariantMap> &params) {
    // No parameters means no request, and one already running in the slot goes on; an empty map is
    // still sent.
    if (!params)
        return;
    if (slot.operation)
        slot.operation->cancel();
    // Stored before it starts, because an answer is accepted only if its operation is the one in
    // the slot.
    slot.operation = build(this, *params);
    slot.operation->startOperation();
}

void UserCenterFavoriteView::requestFavoriteListByDictionary(
    const std::optional<QVariantMap> &params) {
    request(m_favoriteList, UserCenterFavoriteListOperation::getFavoriteListWithDelegate, params);
}

void UserCenterFavoriteView::requestAddFavoriteItemByDictionary(
    const std::optional<QVariantMap> &params) {
    request(m_addFavoriteItem, UserCenterAddFavoriteItemOperation::getAddFavoriteItemWithDelegate,
            params);
}

void UserCenterFavoriteView::requestRemoveFavoriteItemByDictionary(
    const std::optional<QVariantMap> &params) {
    request(m_removeFavoriteItem,
            UserCenterRemoveFavoriteItemOperation::getRemoveFavoriteItemWithDelegate, params);
}

void UserCenterFavoriteView::requestSysByDictionary(const std::optional<QVariantMap> &params) {
    request(m_sys, UserCenterSynchronousOperation::getSynchronousWithDelegate, params);
}

void UserCenterFavoriteView::didDownloadedJsonData(JsonHttpOperation *operation,
                                                   const QVariant &object, const HttpError &error) {
    // The cast gives null for an object of another type. Such an answer, like a failed one, is
    // dropped without using up the slot's first-answer flag.
    const auto answer = std::dynamic_pointer_cast<MacJsonData>(object.value<ArchivablePtr>());
    if (!answer || error.isError())
        return;
    for (Request *slot : {&m_favoriteList, &m_addFavoriteItem, &m_removeFavoriteItem, &m_sys}) {
        // An operation that a newer request has replaced matches no slot, so its late answer is
        // ignored.
        if (!slot->operation || operation != slot->operation.get())
            continue;
        // The first answer of each slot is scheduled with delay 0, later ones with 0.8 seconds.
        // The flags are separate: a first list answer does not delay the first add answer.
        const double delay = slot->isFirst ? 0 : kLaterAnswerDelay;
        // The call carries the answer itself, so a newer request in the slot does not withdraw it;
        // the QPointer covers a view deleted during the delay.
        DefaultModeScheduler::shared().perform(
            this, delay, [self = QPointer(this), process = slot->process, answer] {
                if (self)
                    (self.data()->*process)(answer);
            });
        slot->isFirst = false;
        return;
    }
}

void UserCenterFavoriteView::processFavoriteListOperation(
    const std::shared_ptr<MacJsonData> &answer) {
    (void)answer->err_code();
    ++m_handled;
}

void UserCenterFavoriteView::processAddFavoriteItemOperation(
    const std::shared_ptr<MacJsonData> &answer) {
    (void)answer->err_code();
    ++m_handled;
}

void UserCenterFavoriteView::processRemoveFavoriteItemOperation(
    const std::shared_ptr<MacJsonData> &answer) {
    (void)answer->err_code();
    ++m_handled;
}

void UserCenterFavoriteView::processSysOperation(const std::shared_ptr<MacJsonData> &answer) {
    (void)answer->err_code();
    ++m_handled;
}
