/*
 * Runs libcurl transfers from a Qt event loop, without blocking or polling. libcurl says through
 * onSocket() and onTimer() what it waits for; notifiers and the timer then call act(), which lets
 * libcurl work and ends in settle(). settle() first collects the ended transfers and only then
 * delivers, as receivers may call back. `m_acting` keeps these rounds from nesting, and
 * `m_closing` silences the callbacks during destruction.
 */
#include "platform/HttpLane.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/HttpTransfer.h"

namespace {

// Takes the pointer by reference and nulls it, so that watch() makes a new notifier if one is
// needed again.
void dropNotifier(QSocketNotifier *&notifier) {
    if (!notifier)
        return;
    notifier->setEnabled(false);
    // Perhaps the one whose signal runs now.
    notifier->deleteLater();
    notifier = nullptr;
}

} // namespace

HttpLane::HttpLane(QObject *parent) : QObject(parent) {
    m_multi = curl_multi_init();
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &HttpLane::onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &HttpLane::onTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxPerServer);
}

// `m_closing` is set first because removing handles and cleaning up can still call back into the
// lane. The list is copied since forget() shortens it.
HttpLane::~HttpLane() {
    m_closing = true;
    const QList<HttpTransfer *> transfers = m_transfers;
    for (HttpTransfer *transfer : transfers)
        forget(transfer);
    curl_multi_cleanup(m_multi); // closes the kept connections
    for (Watch &w : m_watches) {
        delete w.read;
        delete w.write;
    }
}

void HttpLane::add(HttpTransfer *transfer) {
    m_transfers.append(transfer);
    transfer->m_inLane = true;
    curl_multi_add_handle(m_multi, transfer->m_easy);
}

// settle() and forget() may both come here for one transfer; the flag makes the second call do
// nothing. The transfer stays in `m_transfers`, so it can still be delivered.
void HttpLane::takeOut(HttpTransfer *transfer) {
    if (!transfer->m_inLane)
        return;
    transfer->m_inLane = false;
    curl_multi_remove_handle(m_multi, transfer->m_easy);
}

void HttpLane::forget(HttpTransfer *transfer) {
    takeOut(transfer);
    m_transfers.removeOne(transfer);
    transfer->m_lane = nullptr;
}

int HttpLane::onSocket(CURL *, curl_socket_t socket, int what, void *lane, void *) {
    static_cast<HttpLane *>(lane)->watch(socket, what);
    return 0;
}

int HttpLane::onTimer(CURLM *, long milliseconds, void *lane) {
    auto *self = static_cast<HttpLane *>(lane);
    if (self->m_closing)
        return 0;
    // A negative time means no time-out is wanted. Zero fires on the next pass of the event loop,
    // so libcurl is not entered again from its own callback. The clamp matters where long is wider
    // than int.
    if (milliseconds < 0)
        self->m_timer->stop();
    else
        self->m_timer->start(int(qMin<long>(milliseconds, INT_MAX)));
    return 0;
}

void HttpLane::watch(curl_socket_t socket, int what) {
    if (what == CURL_POLL_REMOVE || m_closing) {
        auto found = m_watches.find(socket);
        if (found == m_watches.end())
            return;
        if (m_closing) {
            delete found->read;
            delete found->write;
        } else {
            dropNotifier(found->read);
            dropNotifier(found->write);
        }
        m_watches.erase(found);
        return;
    }
    // Makes an empty entry for a socket seen for the first time.
    Watch &w = m_watches[socket];
    const bool wantsRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool wantsWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    if (wantsRead && !w.read) {
        w.read = new QSocketNotifier(qintptr(socket), QSocketNotifier::Read, this);
        connect(w.read, &QSocketNotifier::activated, this,
                [this, socket] { act(socket, CURL_CSELECT_IN); });
    }
    if (wantsWrite && !w.write) {
        w.write = new QSocketNotifier(qintptr(socket), QSocketNotifier::Write, this);
        connect(w.write, &QSocketNotifier::activated, this,
                [this, socket] { act(socket, CURL_CSELECT_OUT); });
    }
    // Existing notifiers are switched, not rebuilt: going from CURL_POLL_INOUT to CURL_POLL_IN
    // leaves the write one disabled. An idle writable socket would otherwise signal without pause.
    if (w.read)
        w.read->setEnabled(wantsRead);
    if (w.write)
        w.write->setEnabled(wantsWrite);
}

void HttpLane::act(curl_socket_t socket, int events) {
    if (m_closing)
        return;
    if (m_acting) {
        // From inside a delivery (a nested event loop): once this round is over.
        QMetaObject::invokeMethod(
            this, [this, socket, events] { act(socket, events); }, Qt::QueuedConnection);
        return;
    }
    m_acting = true;
    // The count is not used; settle() learns of ended transfers from libcurl's messages.
    int running = 0;
    curl_multi_socket_action(m_multi, socket, events, &running);
    m_acting = false;
    settle();
}

void HttpLane::settle() {
    if (m_acting || m_closing)
        return;
    m_acting = true;
    int queued = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // The cast relies on each transfer having stored its own HttpTransfer pointer as the
        // handle's private data.
        void *owner = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        // Copied before takeOut(), since the message does not outlive the removal of its handle.
        const CURLcode result = message->data.result;
        auto *transfer = static_cast<HttpTransfer *>(owner);
        takeOut(transfer); // its connection goes back to the lane, or is closed
        transfer->curlEnded(int(result));
    }
    m_acting = false;
    // Signalled last: a receiver on this thread may call back into the lane.
    const QList<HttpTransfer *> transfers = m_transfers;
    // Walks a copy, because a delivery may make the lane forget transfers. contains() must come
    // first: a forgotten one may already be deleted, and its pointer must not be followed.
    for (HttpTransfer *transfer : transfers)
        if (m_transfers.contains(transfer) && transfer->hasDelivery())
            transfer->deliver();
}
