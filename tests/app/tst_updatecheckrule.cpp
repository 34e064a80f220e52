// Which window an accepted update-check answer opens, automatic and by the user's command.
#include "app/UpdateCheckRule.h"
#include "support/TempHome.h"

#include <QTest>

using Outcome = UpdateCheckRule::Outcome;
// Test table columns are typed through Qt's metatype system, which is how the enum and the
// optional pass through addColumn and QFETCH.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestUpdateCheckRule : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the answer's two numbers, the offered version and the version the user
    // skipped, if any, then the window expected for an automatic and for a manual check.
    void answers_data() {
        QTest::addColumn<qint64>("needUpdate");
        QTest::addColumn<qint64>("forceUpdate");
        QTest::addColumn<QString>("version");
        QTest::addColumn<std::optional<QString>>("skipped");
        QTest::addColumn<Outcome>("automatic");
        QTest::addColumn<Outcome>("manual");
        const std::optional<QString> none;
        const std::optional<QString> skipped120 = QStringLiteral("1.2.0");
        QTest::newRow("up to date") << qint64(0) << qint64(0) << "1.2.0" << none << Outcome::Nothing
                                    << Outcome::UpToDateWindow;
        // Only 1 means an update: with 2 the force value of 1 changes nothing.
        QTest::newRow("need update other than 1") << qint64(2) << qint64(1) << "1.2.0" << none
                                                  << Outcome::Nothing << Outcome::UpToDateWindow;
        QTest::newRow("newer version offered") << qint64(1) << qint64(0) << "1.2.0" << none
                                               << Outcome::UpdateWindow << Outcome::UpdateWindow;
        // A skip silences the automatic check only. Asking by hand still opens the update window
        // for 1.2.0.
        QTest::newRow("skipped version, optional")
            << qint64(1) << qint64(0) << "1.2.0" << skipped120 << Outcome::Nothing
            << Outcome::UpdateWindow;
        QTest::newRow("skipped version, forced") << qint64(1) << qint64(1) << "1.2.0" << skipped120
                                                 << Outcome::UpdateWindow << Outcome::UpdateWindow;
        // A skip covers one exact version: skipping 1.2.0 does not hide 1.3.0.
        QTest::newRow("another version was skipped")
            << qint64(1) << qint64(0) << "1.3.0" << skipped120 << Outcome::UpdateWindow
            << Outcome::UpdateWindow;
        // With force 2 the skipped 1.2.0 is offered anyway, so the rule tests for nonzero, not for
        // 1.
        QTest::newRow("force other than 0 counts as forced")
            << qint64(1) << qint64(2) << "1.2.0" << skipped120 << Outcome::UpdateWindow
            << Outcome::UpdateWindow;
    }
    void answers() {
        QFETCH(qint64, needUpdate);
        QFETCH(qint64, forceUpdate);
        QFETCH(QString, version);
        QFETCH(std::optional<QString>, skipped);
        QFETCH(Outcome, automatic);
        QFETCH(Outcome, manual);
        QCOMPARE(UpdateCheckRule::automaticAnswer(needUpdate, forceUpdate, version, skipped),
                 automatic);
        // The manual rule receives needUpdate alone, so neither a skip nor the force value can
        // affect it.
        QCOMPARE(UpdateCheckRule::manualAnswer(needUpdate), manual);
    }
};

VYRO_TEST_MAIN_CORE(TestUpdateCheckRule)
#include "tst_updatecheckrule.moc"
