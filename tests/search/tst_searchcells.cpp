// The programme cells of the search result page as one table of cases: the fact lines
// ("暂无" for a missing value), the episode buttons of the art and TV layouts with their
// "..." and what each plays, the film's play button, badges only for episodes with an
// icon, a reused cell keeping nothing of its previous programme, and clicks acting once.
#include "search/SearchResultArtCell.h"
#include "search/SearchResultMovieCell.h"
#include "search/SearchResultTVCell.h"
#include "search/SearchViewResult.h"
#include "search/SearchViewResultOperation.h"
#include "search/SearchViewResultRelate.h"

#include "support/FakeService.h"
#include "support/TempHome.h"
#include "uikit/DesignGeometry.h"
#include "uikit/MainWindowAccess.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {

// Stands in for the main window: instead of playing a video it notes the id, so a test can compare
// which videos its clicks asked for and in what order.
class CellRecorder : public MainWindowAccess {
public:
    QStringList played;
    void playVideo(const QString &id) override { played << id; }
};

// A programme of `layout` with `episodes` videos (ids 900, 901, ...); the episodes listed
// in `badged` carry a badge picture. `fields` are merged over the defaults.
// Where the badge pictures are asked for (the fake service answers them with nothing).
QString g_badgeUrl;

// Builds the answer of the service as JSON and sends it through the operation's own mapping, so
// the cells get a programme as parsing makes it, not one filled in by hand. The numbers in
// `badged` count from 0. The result is null if the mapping yields no programme.
std::shared_ptr<SearchViewResultRelate> programme(const QString &layout, int episodes,
                                                  QSet<int> badged = {},
                                                  const QJsonObject &fields = {}) {
    QJsonArray videos;
    // Video i gets id 900 + i but number and title i + 1: i = 17 is id 917, "第18期", seriescount
    // 18. The expected ids in the tests rest on this offset.
    for (int i = 0; i < episodes; ++i)
        videos.append(QJsonObject{{"videoId", 900 + i},
                                  {"title", QStringLiteral("第%1期").arg(i + 1)},
                                  {"seriescount", i + 1},
                                  {"icon", badged.contains(i) ? g_badgeUrl : QString()}});
    QJsonObject p{{"templateType", layout},  {"title", "长河"}, {"channelType", "电视剧"},
                  {"player", "顾言"},        {"desc", "简介"},  {"videoType", "古装"},
                  {"playCount", "12次播放"}, {"videos", videos}};
    // insert() replaces a key that is already there, so `fields` can override a default, add a key
    // such as "area", or send an explicit null with QJsonValue().
    for (auto it = fields.begin(); it != fields.end(); ++it)
        p.insert(it.key(), it.value());
    const QByteArray body =
        QJsonDocument(
            QJsonObject{{"err_code", 200}, {"data", QJsonObject{{"relatedVideos", QJsonArray{p}}}}})
            .toJson(QJsonDocument::Compact);
    const auto answer = SearchViewResultOperation::restObjectMapping()
                            ->mapData(body)
                            .as<SearchViewResultOperation>();
    return answer->data()
        .object<SearchViewResult>()
        ->relatedVideos()
        .objects<SearchViewResultRelate>()
        .value(0);
}

// initCell() comes before setData(), which fills what it has set up. The cell has no parent, so
// the returned pointer owns it, and it is never shown on screen.
template <class T> std::unique_ptr<T> cellFor(const std::shared_ptr<SearchViewResultRelate> &p) {
    auto cell = std::make_unique<T>();
    cell->initCell();
    cell->setData(p);
    return cell;
}

QStringList titles(const QList<BaseButton *> &buttons) {
    QStringList result;
    // The cells are never shown, so isVisible() would be false for every button; isHidden()
    // singles out those hidden themselves.
    for (auto *button : buttons)
        if (!button->isHidden())
            result << button->title();
    return result;
}

// The art cell has a fixed set of kButtons buttons, used or not, while the TV cell lists just
// those it needs in btnArr(). Pass this through titles() to drop the unused ones.
QList<BaseButton *> buttonsOf(SearchResultArtCell &cell) {
    QList<BaseButton *> buttons;
    for (int i = 0; i < SearchResultArtCell::kButtons; ++i)
        buttons << cell.button(i);
    return buttons;
}

} // namespace

class TestSearchCells : public QObject {
    Q_OBJECT
    CellRecorder m_access;
    FakeService m_service;

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        // programme() reads this address when it is called, so it has to be set before the first
        // test builds a badged episode.
        g_badgeUrl = m_service.baseUrl().toString() + "/b%20c.png";
        MainWindowAccess::setShared(&m_access);
    }
    void cleanupTestCase() {
        // The shared pointer refers to a member of this object, so it is cleared before that
        // member goes away.
        MainWindowAccess::setShared(nullptr);
        // Let the picture requests of the cells end before the process does.
        QTest::qWait(300);
    }
    // Runs before every data row as well as every test, so the ids of one row never count in the
    // next.
    void init() { m_access.played.clear(); }

    void factLines() {
        // A missing value shows "暂无"; an empty one stays empty.
        auto tv = cellFor<SearchResultTVCell>(
            programme("tv", 1, {}, {{"director", ""}, {"area", "中国"}, {"player", QJsonValue()}}));
        QCOMPARE(tv->players()->text(), QStringLiteral("人   物 : 暂无"));
        QCOMPARE(tv->directorName()->text(), QStringLiteral("导   演 : "));
        QCOMPARE(tv->area()->text(), QStringLiteral("地   区 : 中国"));
        // The year is not in the JSON at all, while the player above is sent as null: both count
        // as missing.
        QCOMPARE(tv->years()->text(), QStringLiteral("年   份 : 暂无"));
        QCOMPARE(tv->tvType()->text(), QStringLiteral("类   型 : 古装"));
        QCOMPARE(tv->introduces()->text(), QStringLiteral("简   介 : 简介"));
        QCOMPARE(tv->sourceType()->text(), QStringLiteral("   ( 电视剧 )"));
        QCOMPARE(tv->sourceTitle()->textFormat(), Qt::PlainText);
        auto movie =
            cellFor<SearchResultMovieCell>(programme("movie", 1, {}, {{"desc", QJsonValue()}}));
        // The same "player" field is labelled 演员 for a film and 人物 in the other two layouts.
        QCOMPARE(movie->players()->text(), QStringLiteral("演   员 : 顾言"));
        QCOMPARE(movie->introduces()->text(), QStringLiteral("简   介 : 暂无"));
        auto art = cellFor<SearchResultArtCell>(programme("show", 1));
        QCOMPARE(art->peoples()->text(), QStringLiteral("人   物 : 顾言"));
        QCOMPARE(art->artType()->text(), QStringLiteral("类   型 : 古装"));
        // Server texts are never read as markup.
        auto marked =
            cellFor<SearchResultArtCell>(programme("show", 1, {}, {{"title", "<b>x</b>"}}));
        QCOMPARE(marked->sourceTitle()->text(), QStringLiteral("<b>x</b>"));
        QCOMPARE(marked->sourceTitle()->textFormat(), Qt::PlainText);
    }

    void artEpisodeButtons_data() {
        QTest::addColumn<int>("episodes");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("lastPlays");
        // The leading spaces come from the cell; the titles in the JSON have none.
        const QStringList five{"   第1期", "   第2期", "   第3期", "   第4期", "   第5期"};
        QTest::newRow("one") << 1 << QStringList{"   第1期"} << "900";
        QTest::newRow("five") << 5 << five << "904";
        // Five episodes still fit. From the sixth on, the sixth button turns into "..." and plays
        // the last episode, not the sixth: with nine it plays 908, not 905.
        QTest::newRow("six") << 6 << (five + QStringList{"..."}) << "905";
        QTest::newRow("nine") << 9 << (five + QStringList{"..."}) << "908";
    }
    void artEpisodeButtons() {
        QFETCH(int, episodes);
        QFETCH(QStringList, shown);
        QFETCH(QString, lastPlays);
        auto cell = cellFor<SearchResultArtCell>(programme("show", episodes));
        QCOMPARE(titles(buttonsOf(*cell)), shown);
        QCOMPARE(cell->isMore(), episodes >= 6);
        QTest::mouseClick(cell->button(0), Qt::LeftButton);
        // With one episode this is button 0 again, so 900 is expected twice.
        QTest::mouseClick(cell->button(int(shown.size()) - 1), Qt::LeftButton);
        QCOMPARE(m_access.played, (QStringList{"900", lastPlays}));
    }

    void tvButtons_data() {
        QTest::addColumn<int>("episodes");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("lastTitle");
        QTest::addColumn<QString>("lastPlays");
        QTest::newRow("one") << 1 << 1 << "1"
                             << "900";
        QTest::newRow("eighteen") << 18 << 18 << "18"
                                  << "917";
        // Two rows of nine give 18 buttons. A nineteenth episode turns the last one into "...",
        // which plays the newest, 918, and leaves 917 without a button of its own.
        QTest::newRow("nineteen") << 19 << 18 << "..."
                                  << "918";
        QTest::newRow("forty") << 40 << 18 << "..."
                               << "939";
    }
    void tvButtons() {
        QFETCH(int, episodes);
        QFETCH(int, buttons);
        QFETCH(QString, lastTitle);
        QFETCH(QString, lastPlays);
        auto cell = cellFor<SearchResultTVCell>(programme("tv", episodes));
        const auto all = cell->btnArr();
        QCOMPARE(all.size(), buttons);
        QCOMPARE(all.last()->title(), lastTitle);
        // Only the last slot may change to "...": the one before it keeps its number.
        if (buttons == 18)
            QCOMPARE(all[16]->title(), QStringLiteral("17"));
        // Nine columns from the grid origin, the second row 15 points below the first.
        const QRectF first = DesignGeometry::frame(all[0]);
        QCOMPARE(first.x(), DesignGeometry::frame(cell->introduces()).x());
        QCOMPARE(first.y(), DesignGeometry::frame(cell->displayView()).y() + 54);
        if (buttons > 9) {
            const QRectF tenth = DesignGeometry::frame(all[9]);
            QCOMPARE(tenth.x(), first.x());
            // Design coordinates grow upwards, so a lower row has the smaller y. The step is the
            // height plus 13: buttons 30 high would lie 43 apart.
            QCOMPARE(tenth.y(), first.y() - (first.height() - 2 + 15));
            QCOMPARE(DesignGeometry::frame(all[8]).x(), first.x() + 8 * (first.width() + 15));
        }
        QTest::mouseClick(all.last(), Qt::LeftButton);
        QCOMPARE(m_access.played, QStringList{lastPlays});
    }

    void movieButton() {
        auto cell = cellFor<SearchResultMovieCell>(programme("movie", 3));
        QTest::mouseClick(cell->playBtn(), Qt::LeftButton);
        QCOMPARE(m_access.played, QStringList{"900"});
        // The cell is reused for a film without videos: its button must do nothing, not play the
        // 900 of the film before.
        cell->setData(programme("movie", 0));
        QTest::mouseClick(cell->playBtn(), Qt::LeftButton);
        QCOMPARE(m_access.played, QStringList{"900"});
    }

    void aDoubleClickPlaysNothing() {
        auto tv = cellFor<SearchResultTVCell>(programme("tv", 3));
        QTest::mouseDClick(tv->btnArr().first(), Qt::LeftButton);
        auto art = cellFor<SearchResultArtCell>(programme("show", 3));
        // Neither click of the pair may count, so even a single play recorded here is a failure.
        QTest::mouseDClick(art->button(1), Qt::LeftButton);
        QVERIFY(m_access.played.isEmpty());
    }

    void badgesAndReuse() {
        auto tv = cellFor<SearchResultTVCell>(programme("tv", 19, {0, 17, 18}));
        // Episode 18 sits under the "..." button; its badge is shown there.
        QCOMPARE(tv->newImageViewArr().size(), 2);
        const QRectF button = DesignGeometry::frame(tv->btnArr().first());
        const QRectF badge = DesignGeometry::frame(tv->newImageViewArr().first());
        // The badge straddles the button's upper right corner: 15 wide from 10 inside the edge, it
        // sticks out 5 to the right, and 18 high from 12 below the top, it rises 6 above.
        QCOMPARE(badge, QRectF(button.right() - 10, button.y() + button.height() - 12, 15, 18));
        // Reused for a shorter series: only its own buttons and badges.
        tv->setData(programme("tv", 2, {1}));
        QCOMPARE(tv->btnArr().size(), 2);
        QCOMPARE(tv->newImageViewArr().size(), 1);
        QTest::qWait(0); // the old buttons go with the event loop
        // btnArr() shows only what the cell still lists; searching its children also finds old
        // buttons left behind in the widget tree.
        QCOMPARE(tv->findChildren<BaseButton *>().size(), 2);

        auto art = cellFor<SearchResultArtCell>(programme("show", 9, {2, 5}));
        // Episode 5, counted from 0, falls on the "..." button and still gets its badge.
        QCOMPARE(art->newImageViewArr().size(), 2);
        art->setData(programme("show", 2));
        QVERIFY(art->newImageViewArr().isEmpty());
        // The art cell keeps its buttons when reused, so the seven-episode drop must hide the
        // spare ones, the former "..." included.
        QCOMPARE(titles(buttonsOf(*art)), (QStringList{"   第1期", "   第2期"}));
        QVERIFY(!art->isMore());
    }
};

VYRO_TEST_MAIN(TestSearchCells)
#include "tst_searchcells.moc"
