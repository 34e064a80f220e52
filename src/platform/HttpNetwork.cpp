#include "platform/HttpNetwork.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>

#include "platform/HttpLane.h"

#include <utility>

HttpNetwork::HttpNetwork(Mode mode, QObject *parent) : QObject(parent) {
    if (mode == Mode::CallingThread) {
        m_context = this;
        return;
    }
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("VyroHttp"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
}

HttpNetwork::~HttpNetwork() {
    if (!m_finished)
        finish(-1);
    if (m_thread) {
        delete m_context;
        delete m_thread;
    }
}

bool HttpNetwork::finish(int ms) {
    if (!std::exchange(m_finished, true)) {
        // The tasks first: each lets its transfer go.
        const QList<QObject *> tasks = children();
        qDeleteAll(tasks);
        auto dropLanes = [this] {
            for (HttpLane *&lane : m_lanes) {
                delete lane; // closes its kept connections
                lane = nullptr;
            }
        };
        if (!m_thread) {
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
            dropLanes();
            return true;
        }
        // Behind the calls already queued (the transfers' release among them); the thread
        // ends once they have run.
        QMetaObject::invokeMethod(m_context, [this, dropLanes] {
            dropLanes();
            m_thread->quit();
        });
    }
    return !m_thread ||
           m_thread->wait(ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms));
}

HttpTransfer *HttpNetwork::open(const HttpTransfer::Request &request) {
    auto *transfer = new HttpTransfer(request);
    if (m_thread)
        transfer->moveToThread(m_thread);
    return transfer;
}

HttpLane *HttpNetwork::lane(HttpRequest::Budget budget) {
    // A call on the caller's thread has one connection of its own, whatever the budget.
    const int index = m_thread && budget == HttpRequest::Budget::Api ? 1 : 0;
    if (!m_lanes[index])
        m_lanes[index] = new HttpLane;
    return m_lanes[index];
}

void HttpNetwork::start(HttpTransfer *transfer, HttpRequest::Budget budget) {
    post([this, transfer, budget] { transfer->start(lane(budget)); });
}

void HttpNetwork::consumed(HttpTransfer *transfer, qint64 bytes) {
    post([transfer, bytes] { transfer->consumed(bytes); });
}

void HttpNetwork::release(HttpTransfer *transfer) {
    transfer->disconnect(); // what it signals from here on reaches no one
    post([transfer] {
        transfer->abort();
        delete transfer;
    });
}

void HttpNetwork::post(std::function<void()> call) {
    QMetaObject::invokeMethod(m_context, std::move(call), Qt::QueuedConnection);
}
