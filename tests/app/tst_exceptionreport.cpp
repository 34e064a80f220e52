// Exceptions that escape an event handler: reported once as the error event "03." with
// the place they were thrown (symbolicated by addr2line within a bounded wait), and the
// client goes on. No trace, no event.
#include "app/AppDelegate.h"
#include "app/VyroApplication.h"
#include "platform/ExceptionTrace.h"
#include "platform/Symbolicator.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>
#include <thread>

namespace {
struct Event {
    QString code;
    QString message;
};

[[gnu::noinline]] void throwFromDeepInside(int depth) {
    if (depth == 0)
        throw std::runtime_error("boom");
    throwFromDeepInside(depth - 1);
    asm volatile(""); // keeps the recursion a real call
}

class Thrower : public QObject {
protected:
    bool event(QEvent *e) override {
        if (e->type() == QEvent::User)
            throwFromDeepInside(2);
        return QObject::event(e);
    }
};

[[gnu::noinline]] void throwEarlier() {
    throw std::runtime_error("earlier");
}
[[gnu::noinline]] void throwOnTheWorker() {
    throw std::runtime_error("later");
}
[[gnu::noinline]] void rethrowStored(const std::exception_ptr &stored) {
    std::rethrow_exception(stored);
}

// Raises again, in an event handler, an exception caught elsewhere.
class Rethrower : public QObject {
public:
    std::exception_ptr stored;
    bool plainRethrow = false;

protected:
    bool event(QEvent *e) override {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        if (!plainRethrow)
            rethrowStored(stored);
        try {
            throwOnTheWorker();
        } catch (...) {
            // Another exception comes and goes before this one is raised again.
            try {
                throwEarlier();
            } catch (...) {
            }
            throw;
        }
        return true;
    }
};

struct Reports {
    AppDelegate delegate;
    QList<Event> events;
    Reports() {
        // A large debug build under load takes addr2line a while.
        delegate.setSymbolTimeoutMs(30000);
        delegate.setErrorPublisher([this](const QString &code, const QString &message) {
            events.append({code, message});
        });
        app()->setExceptionHandler([this](const QString &reason, const QList<quintptr> &trace) {
            delegate.exceptionHandlerShouldHandleException(reason, trace);
        });
    }
    ~Reports() { app()->setExceptionHandler({}); }
    static VyroApplication *app() {
        return static_cast<VyroApplication *>(QCoreApplication::instance());
    }
    static QString track(const Event &event) {
        return event.message.section(QStringLiteral("____track:"), 1);
    }
};

// The file name of the program these tests run in (the folder's test program).
QString thisProgram() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}
} // namespace

class TestExceptionReport : public QObject {
    Q_OBJECT
private slots:
    void escapingExceptionIsReportedWithWhereItWasThrown() {
        auto *app = static_cast<VyroApplication *>(QCoreApplication::instance());
        AppDelegate delegate;
        // A large debug build under load takes addr2line a while.
        delegate.setSymbolTimeoutMs(30000);
        QList<Event> events;
        delegate.setErrorPublisher([&events](const QString &code, const QString &message) {
            events.append({code, message});
        });
        app->setExceptionHandler([&delegate](const QString &reason, const QList<quintptr> &trace) {
            delegate.exceptionHandlerShouldHandleException(reason, trace);
        });
        Thrower thrower;
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(events[0].code, QStringLiteral("03."));
        QVERIFY2(events[0].message.startsWith(QStringLiteral("reason:boom____track:")),
                 qPrintable(events[0].message));
        // The track starts where it was thrown, not in the event loop that caught it.
        const QString track = events[0].message.section(QStringLiteral("____track:"), 1);
        QVERIFY2(track.section('\n', 0, 0).contains(QStringLiteral("throwFromDeepInside")),
                 qPrintable(track));
        QVERIFY(track.contains(QStringLiteral("tst_exceptionreport.cpp:")));
        // The loop goes on.
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        QTRY_VERIFY(ran);
        app->setExceptionHandler({});
    }

    // An exception raised again is reported with where it was raised or with no trace,
    // never with the trace of an exception thrown before it.
    void exceptionRaisedAgainFromAnotherThread() {
        try {
            throwEarlier(); // the last throw this thread saw
        } catch (...) {
        }
        Rethrower rethrower;
        std::thread([&rethrower] {
            try {
                throwOnTheWorker();
            } catch (...) {
                rethrower.stored = std::current_exception();
            }
        }).join();
        Reports reports;
        QEvent raise(QEvent::User);
        QCoreApplication::sendEvent(&rethrower, &raise);
        QCOMPARE(reports.events.size(), 1);
        QVERIFY2(reports.events[0].message.startsWith(QStringLiteral("reason:later____track:")),
                 qPrintable(reports.events[0].message));
        const QString track = Reports::track(reports.events[0]);
        QVERIFY2(!track.contains(QStringLiteral("throwEarlier")), qPrintable(track));
        QVERIFY2(track.section('\n', 0, 0).contains(QStringLiteral("rethrowStored")),
                 qPrintable(track));
    }

    void exceptionRaisedAgainAfterAnotherCameAndWent() {
        Rethrower rethrower;
        rethrower.plainRethrow = true;
        Reports reports;
        QEvent raise(QEvent::User);
        QCoreApplication::sendEvent(&rethrower, &raise);
        for (const Event &event : reports.events)
            QVERIFY2(!Reports::track(event).contains(QStringLiteral("throwEarlier")),
                     qPrintable(event.message));
    }

    void noTraceNoEvent() {
        AppDelegate delegate;
        int events = 0;
        delegate.setErrorPublisher([&events](const QString &, const QString &) { ++events; });
        QVERIFY(delegate.exceptionHandlerShouldHandleException(QStringLiteral("x"), {}));
        QCOMPARE(events, 0);
    }

    void symbolToolGetsModuleRelativeAddressesAsArguments() {
        const Symbolicator::Frame frame =
            Symbolicator::locate(reinterpret_cast<quintptr>(&throwFromDeepInside));
        QVERIFY2(frame.module.endsWith(thisProgram()), qPrintable(frame.module));
        QVERIFY(frame.offset < frame.address); // position-independent: relative to its base
        QCOMPARE(Symbolicator::arguments(QStringLiteral("/bin/x"), {0x10, 0x2a}),
                 (QStringList{"-e", "/bin/x", "-f", "-C", "-p", "0x10", "0x2a"}));
    }

    void aHangingSymbolToolIsNotWaitedForLong() {
        // An "addr2line" that never answers, first on the PATH.
        QTemporaryDir bin;
        QFile tool(bin.filePath(QStringLiteral("addr2line")));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\nexec sleep 30\n");
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ':' + oldPath);
        QElapsedTimer timer;
        timer.start();
        const QString track =
            Symbolicator::symbolicate({reinterpret_cast<quintptr>(&throwFromDeepInside) + 1}, 300);
        qputenv("PATH", oldPath);
        QVERIFY(timer.elapsed() < 5000);
        // The address is still there, relative to its module.
        QVERIFY2(track.startsWith(thisProgram() + QStringLiteral("+0x")), qPrintable(track));
    }
};

VYRO_TEST_MAIN_IMPL(VyroApplication, TestExceptionReport)
#include "tst_exceptionreport.moc"
