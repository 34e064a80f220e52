// What every module configuration offers (the network module's and the statistics
// module's): version, review mode, development switch and the logging settings.
#pragma once

#include <QString>

class ZELKBaseModelConfigDelegate {
public:
    virtual ~ZELKBaseModelConfigDelegate() = default;

    virtual QString version() const = 0;
    virtual void setVersion(const QString &version) = 0;
    virtual qint64 reviewMode() const = 0;
    virtual void setReviewMode(qint64 reviewMode) = 0;
    virtual bool developmentEnvironment() const = 0;
    virtual void setDevelopmentEnvironment(bool on) = 0;
    virtual int logLevel() const = 0;
    virtual void setLogLevel(int mask) = 0;
    virtual bool logEnabled() const = 0;
    virtual void setLogEnabled(bool on) = 0;

    // Optional: fills the configuration from the bundle's property list of that name;
    // true when it was taken.
    virtual bool loadWithPlist(const QString &name) {
        Q_UNUSED(name);
        return false;
    }
    virtual void update() {}
};
