/*
 * Delivers named notifications to their subscribers, across threads where asked. post() takes a
 * snapshot of the matching subscriptions under the mutex and then works through it unlocked, so a
 * handler may subscribe, unsubscribe or post again without deadlock. Because the snapshot can go
 * stale, the owner and the token are checked once more just before a handler runs.
 */
#include "platform/NotificationBus.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

NotificationBus &NotificationBus::shared() {
    static NotificationBus bus;
    return bus;
}

quint64 NotificationBus::subscribe(const QString &name, QObject *owner, Handler handler) {
    QMutexLocker lock(&m_mutex);
    Subscription s;
    s.token = m_nextToken++;
    s.name = name;
    // Tells a subscription that never had an owner from one whose owner was destroyed; the
    // QPointer is null in both cases.
    s.hasOwner = owner != nullptr;
    s.owner = owner;
    s.queue = m_queue;
    // Shared, so a queued delivery keeps the handler alive even if the subscription is removed in
    // the meantime.
    s.handler = std::make_shared<Handler>(std::move(handler));
    m_subscriptions.append(s);
    return s.token;
}

void NotificationBus::unsubscribe(quint64 token) {
    QMutexLocker lock(&m_mutex);
    m_subscriptions.removeIf([token](const Subscription &s) { return s.token == token; });
}

void NotificationBus::unsubscribeAll(QObject *owner) {
    QMutexLocker lock(&m_mutex);
    m_subscriptions.removeIf(
        [owner](const Subscription &s) { return s.hasOwner && s.owner == owner; });
}

void NotificationBus::post(const QString &name, const QVariant &object,
                           const QVariantMap &userInfo) {
    struct Target {
        quint64 token;
        DeliveryQueue queue;
        bool hasOwner;
        QPointer<QObject> owner;
        std::shared_ptr<Handler> handler;
    };
    QList<Target> targets;
    {
        QMutexLocker lock(&m_mutex);
        // Owners that went away end their subscriptions here.
        m_subscriptions.removeIf([](const Subscription &s) { return s.hasOwner && !s.owner; });
        for (const auto &s : std::as_const(m_subscriptions)) {
            if (s.name == name)
                targets.append({s.token, s.queue, s.hasOwner, s.owner, s.handler});
        }
    }
    const Notification note{name, object, userInfo};
    for (const auto &t : targets) {
        auto deliver = [this, t, note] {
            if (t.hasOwner && !t.owner)
                return;
            {
                // A subscription ended after the post was queued gets nothing.
                QMutexLocker lock(&m_mutex);
                // Looks the token up in the live list; tokens come from a rising counter, so a
                // later subscription is not mistaken for this one. The lock ends with this block,
                // before the handler is called.
                const bool alive =
                    std::any_of(m_subscriptions.cbegin(), m_subscriptions.cend(),
                                [&](const Subscription &s) { return s.token == t.token; });
                if (!alive)
                    return;
            }
            (*t.handler)(note);
        };
        auto *app = QCoreApplication::instance();
        // Main delivery is queued only when posting from another thread. On the main thread, or
        // without an application object, the handler runs before post() returns.
        if (t.queue == DeliveryQueue::Main && app && QThread::currentThread() != app->thread())
            QMetaObject::invokeMethod(app, deliver, Qt::QueuedConnection);
        else
            deliver();
    }
}

void NotificationBus::setDeliveryQueue(DeliveryQueue queue) {
    QMutexLocker lock(&m_mutex);
    m_queue = queue;
}

NotificationBus::DeliveryQueue NotificationBus::deliveryQueue() const {
    QMutexLocker lock(&m_mutex);
    return m_queue;
}

int NotificationBus::subscriberCount(const QString &name) const {
    QMutexLocker lock(&m_mutex);
    int n = 0;
    // Subscriptions of destroyed owners stay in the list until the next post(), so they are left
    // out of the count here.
    for (const auto &s : m_subscriptions)
        n += (s.name == name && (!s.hasOwner || s.owner)) ? 1 : 0;
    return n;
}
