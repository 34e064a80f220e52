#include "platform/HttpNetwork.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

HttpNetwork::HttpNetwork(Mode mode, QObject *parent) : QObject(parent) {
    if (mode == Mode::CallingThread) {
        m_context = this;
        return;
    }
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("VyroHttp"));
    m_context = new QObject;
    m_pool = new HttpConnectionPool;
    m_context->moveToThread(m_thread);
    m_pool->moveToThread(m_thread);
    m_thread->start();
}

HttpNetwork::~HttpNetwork() {
    // The tasks first: each lets its wire go.
    const QList<QObject *> tasks = children();
    qDeleteAll(tasks);
    if (!m_thread) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        return;
    }
    // Behind the calls already queued (the wires' release among them).
    HttpConnectionPool *pool = m_pool;
    QMetaObject::invokeMethod(
        m_context, [pool] { delete pool; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_context;
    delete m_thread;
}

HttpWire *HttpNetwork::open(const HttpWire::Request &request) {
    auto *wire = new HttpWire(request, m_pool);
    if (m_thread)
        wire->moveToThread(m_thread);
    return wire;
}

void HttpNetwork::start(HttpWire *wire) {
    post([wire] { wire->start(); });
}

void HttpNetwork::consumed(HttpWire *wire, qint64 bytes) {
    post([wire, bytes] { wire->consumed(bytes); });
}

void HttpNetwork::release(HttpWire *wire) {
    wire->disconnect(); // what it signals from here on reaches no one
    post([wire] {
        wire->abort();
        delete wire;
    });
}

void HttpNetwork::post(std::function<void()> call) {
    QMetaObject::invokeMethod(m_context, std::move(call), Qt::QueuedConnection);
}
