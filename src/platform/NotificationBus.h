// A small process-wide publish/subscribe bus keyed by notification name. Each
// subscription keeps the delivery queue that was in force when it subscribed:
// either the publisher's own thread (synchronous) or the main thread (queued).
#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

struct Notification {
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

class NotificationBus {
public:
    enum class DeliveryQueue { Posting, Main };
    using Handler = std::function<void(const Notification &)>;

    static NotificationBus &shared();

    // Subscribes `handler` to `name`. The subscription ends when `owner` is destroyed
    // (when one is given) or when `unsubscribe` is called with the returned token.
    quint64 subscribe(const QString &name, QObject *owner, Handler handler);
    void unsubscribe(quint64 token);
    // Ends every subscription of `owner`.
    void unsubscribeAll(QObject *owner);

    void post(const QString &name, const QVariant &object = {}, const QVariantMap &userInfo = {});

    // The queue captured by subscriptions made from now on.
    void setDeliveryQueue(DeliveryQueue queue);
    DeliveryQueue deliveryQueue() const;

    int subscriberCount(const QString &name) const;

private:
    NotificationBus() = default;
    struct Subscription {
        quint64 token = 0;
        QString name;
        bool hasOwner = false;
        QPointer<QObject> owner;
        DeliveryQueue queue = DeliveryQueue::Posting;
        std::shared_ptr<Handler> handler;
    };
    mutable QMutex m_mutex;
    QList<Subscription> m_subscriptions;
    DeliveryQueue m_queue = DeliveryQueue::Posting;
    quint64 m_nextToken = 1;
};
