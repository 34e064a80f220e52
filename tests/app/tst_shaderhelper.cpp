// The real client, started as a program on an X display: once its window is up it has its
// helper fill the GL driver's shader cache for the first video (the driver's cache and the
// helper's stamp appear in the client's home), and it quits cleanly after.
#include "ClientBundle.h"
#include "HookedClient.h"
#include "support/FakeService.h"
#include "support/TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestShaderHelper : public QObject {
    Q_OBJECT
private slots:
    void theClientHasTheVideosShadersCompiledOnceItsWindowIsUp() {
        VYRO_SKIP_WITHOUT_TEST_HOOKS();
        TempHome home;
        FakeService service;
        QVERIFY(service.start());
        QTemporaryDir bundle;
        QVERIFY(ClientBundle::write(bundle.path(), service.baseUrl().toString()));
        QSettings defaults(home.configHome() + "/VyroTV/VyroTV.ini", QSettings::IniFormat);
        defaults.setValue("vyrotv.mac.guid", "G-1");
        defaults.sync();
        QProcessEnvironment env = HookedClient::environment(home.path(), bundle.path());
        // The display the test runs on, with the system's GL driver.
        env.remove("QT_QPA_PLATFORM");
        env.insert("VYROTV_TEST_HEADLESS_PLAYER", "1");
        // The helper is the client's own program: no leak report from the driver's and the
        // media library's own at its exit in sanitizer builds.
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        HookedClient client;
        QVERIFY(client.launch(env));

        const QString stamp = home.cacheHome() + "/VyroTV/video-shaders";
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(stamp).size() > 0, 60000);
        int shaders = 0;
        for (QDirIterator it(home.cacheHome() + "/mesa_shader_cache", QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            if (it.next(), it.fileName() != QLatin1String("index"))
                ++shaders;
        QVERIFY(shaders > 0);

        client.send("quit");
        QVERIFY(client.waitForFinished(20000));
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 0);
    }
};

VYRO_TEST_MAIN_CORE(TestShaderHelper)
#include "tst_shaderhelper.moc"
