// Private data on disk: the settings file (it holds the user name), the play history and
// the caches live in folders only the user may enter and files only the user may read,
// also where an earlier version left those folders open to others.
#include "account/UserPlayRecordVideo.h"
#include "account/VyroTVPlayRecords.h"

#include "BaseKit/utils/DataDiskCache.h"
#include "BaseKit/utils/OTFileCacheManager.h"
#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "uikit/OTWebImageDownloadRequest.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

#include "support/TempHome.h"

#include <sys/stat.h>

namespace {

// "path: mode" for every folder and file below `root` (itself included) whose mode lets
// anyone but the user in.
QStringList openToOthers(const QString &root) {
    QStringList open;
    const auto check = [&](const QString &path) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 077) != 0)
            open << QStringLiteral("%1: %2").arg(path).arg(st.st_mode & 0777, 0, 8);
    };
    check(root);
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        check(it.next());
    return open;
}

} // namespace

class TestPrivateFiles : public QObject {
    Q_OBJECT
    TempHome m_home;

private slots:
    void privateDataIsTheUsersAlone() {
        const QString processCache = DataDiskCache::processCachePath();
        // Left by an earlier version, open to others.
        QVERIFY(QDir().mkpath(processCache));
        QCOMPARE(::chmod(QFile::encodeName(processCache).constData(), 0755), 0);

        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        defaults.setObject(QStringLiteral("alice"), QStringLiteral("MyUserInfoDataUserName"));
        QVERIFY(defaults.synchronize());

        auto record = UserPlayRecordVideo::create();
        record->setVideoId(7);
        VyroTVPlayRecords::singleton().addRecord(record);
        QVERIFY(VyroTVPlayRecords::singleton().save());

        QVERIFY(JsonDataCache::singleton().saveData(QVariant::fromValue(ArchivablePtr(record)),
                                                    QStringLiteral("http://127.0.0.1/answer")));
        QVERIFY(OTWebImageDownloadRequest::fileCacheManagerInstance().storeData(
            "picture", QStringLiteral("http://127.0.0.1/p.png")));

        QVERIFY(QFileInfo(defaults.filePath()).isFile());
        QVERIFY(QFileInfo::exists(processCache + "/PlayRecords3.db"));
        QCOMPARE(openToOthers(QFileInfo(defaults.filePath()).path()), QStringList());
        QCOMPARE(openToOthers(processCache), QStringList());
    }
};

VYRO_TEST_MAIN(TestPrivateFiles)
#include "tst_privatefiles.moc"
