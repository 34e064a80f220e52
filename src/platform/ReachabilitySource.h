// Where the reachability monitor gets its facts from: the kernel's routing table on a
// real machine, or a source driven by hand in tests. A source reports its current
// status once when started and afterwards whenever it may have changed.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

struct ReachabilityStatus {
    // A default route exists whose interface is up.
    bool online = false;
    // The interface of that route ("" when offline).
    QString interfaceName;
    // That interface is a wireless one.
    bool wifi = false;

    friend bool operator==(const ReachabilityStatus &, const ReachabilityStatus &) = default;
};
Q_DECLARE_METATYPE(ReachabilityStatus)

class ReachabilitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ReachabilitySource() override = default;

    // Begins watching and reports the current status before returning.
    virtual void start() = 0;
    virtual void stop() = 0;

signals:
    void statusReported(const ReachabilityStatus &status);
};
