// Every image name the client asks for has its picture: a scan of src/ collects the names
// written as literals where images are looked up, made into buttons or kept as image
// constants (and any literal that reads as an image name by its form), the channel
// panel's built-in pictures come from the panel itself, and each must be found by the
// image registry, which reads resources/images/<name>.svg.
#include "browse/ChannelListItemView.h"
#include "uikit/ImageRegistry.h"

#include "support/TempHome.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Image names found in the sources, each with the first file that names it.
QMap<QString, QString> literalImageNames(const QString &sourceRoot) {
    static const QRegularExpression comment(QStringLiteral("//[^\n]*"));
    static const QRegularExpression statementEnd(QStringLiteral("[;{}]"));
    static const QRegularExpression literal(QStringLiteral("\"([A-Z][A-Za-z0-9]*(\\.png)?)\""));
    // A literal is an image name by its form: a picture file name, or a name ending in a
    // state or kind of picture.
    static const QRegularExpression byForm(
        QStringLiteral("^[A-Z][A-Za-z0-9]*((Nor|Hov|Dis|Sel|Pre|Icon|Image|Bg|Chart\\d*)|"
                       "[A-Za-z0-9]*\\.png)$"));
    // A statement that looks an image up, makes an image button or names an image
    // constant makes every such literal in it an image name.
    static const QRegularExpression imageStatement(
        QStringLiteral("ImageRegistry|imageNamed|imageDataWithName|sizeOfImage|"
                       "\\b\\w*(Image|Icon|Picture|Placeholder|ImageName)\\s*(\\[\\])?\\s*=[^=]|"
                       "\\b\\w*(image|Image|Icon|Button)\\s*\\("));
    QMap<QString, QString> names;
    QDirIterator it(sourceRoot, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll()).remove(comment);
        for (const QString &statement : text.split(statementEnd)) {
            const bool lookup = imageStatement.match(statement).hasMatch();
            for (auto match = literal.globalMatch(statement); match.hasNext();) {
                const QString name = match.next().captured(1);
                if ((lookup || byForm.match(name).hasMatch()) && !names.contains(name))
                    names.insert(name, path.mid(sourceRoot.size() + 1));
            }
        }
    }
    return names;
}

} // namespace

class TestImageNames : public QObject {
    Q_OBJECT
private slots:
    void everyImageTheCodeNamesExists() {
        const QMap<QString, QString> names =
            literalImageNames(qEnvironmentVariable("VYRO_SOURCE_DIR") + "/src");
        // The scan still sees the ways names are written: a direct lookup, a name with
        // ".png", a constant, a name handed to a button helper.
        for (const char *known : {"DefaultChart1", "SearchBack1.png", "PlayIconBig",
                                  "PlayRecordPlay", "TopHomeNor", "PlayerPauseHov"})
            QVERIFY2(names.contains(known), known);

        QStringList missing;
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            if (!ImageRegistry::exists(it.key()))
                missing << it.key() + " (" + it.value() + ")";
        for (qint64 channel = 2; channel <= 11; ++channel) {
            const auto [normal, selected] = ChannelListItemView::builtInImageNames(channel);
            for (const QString &name : {normal, selected})
                if (name.isEmpty() || !ImageRegistry::exists(name))
                    missing << QString("channel %1 picture \"%2\"").arg(channel).arg(name);
        }
        QVERIFY2(missing.isEmpty(), qPrintable("no picture for: " + missing.join(", ")));
    }
};

VYRO_TEST_MAIN(TestImageNames)
#include "tst_imagenames.moc"
