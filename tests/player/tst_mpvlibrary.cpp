// libmpv loaded on first use: the table is complete against the installed library, and
// a library that is missing or is not libmpv fails playback with the reason instead of crashing.
#include "support/ProcessRunner.h"

#include "player/MpvLibrary.h"
#include "player/QKVideoPlayerDelegate.h"

#include <QTemporaryDir>
#include <QTest>

class tst_MpvLibrary : public QObject {
    Q_OBJECT

private slots:
    void resolvesEveryFunction() {
        const MpvLibrary *library = MpvLibrary::instance();
        QVERIFY2(library, qPrintable(MpvLibrary::errorString()));
        QVERIFY(MpvLibrary::errorString().isEmpty());
#define VYRO_CHECK_RESOLVED(name) QVERIFY2(library->name, #name);
        VYRO_MPV_FUNCTIONS(VYRO_CHECK_RESOLVED)
#undef VYRO_CHECK_RESOLVED
        // Resolved to the real thing, not just something non-null.
        QCOMPARE(library->mpv_error_string(MPV_ERROR_SUCCESS), "success");
    }

    void unusableLibraryFailsThePlayer_data() {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/libmpv.so.2")
                                 << QStringLiteral("could not be loaded");
        // A real shared library that is not libmpv.
        QTest::newRow("not libmpv") << QStringLiteral("libz.so.1")
                                    << QStringLiteral("lacks mpv_command, mpv_command_async");
    }
    void unusableLibraryFailsThePlayer() {
        QFETCH(QString, library);
        QFETCH(QString, reason);
        QTemporaryDir home;
        ProcessRunner runner(ProcessRunner::helperPath(QStringLiteral("player_helper_nompv")));
        runner.setHome(home.path());
        runner.setEnv(QString::fromLatin1(MpvLibrary::kLibraryNameVariable), library);
        runner.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const ProcessResult result = runner.run();
        QVERIFY2(result.ok(), result.out + result.err);
        const QString out = QString::fromUtf8(result.out);
        const QString expected = QStringLiteral("error %1 ").arg(QKVideoPlayerErrorLoading);
        QVERIFY2(out.contains(expected), qPrintable(out));
        QVERIFY2(out.contains(library) && out.contains(reason), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(tst_MpvLibrary)
#include "tst_mpvlibrary.moc"
