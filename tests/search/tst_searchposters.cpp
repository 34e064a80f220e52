// Search answers in the screens' cells: the other matching videos are poster items, so the
// four-poster cells of the template page show them.
#include "browse/FourHorizontalCell.h"
#include "browse/FourVerticalCell.h"
#include "browse/TemplateItemView.h"
#include "search/SearchViewResult.h"
#include "search/SearchViewResultOperation.h"
#include "search/SearchViewResultOther.h"
#include "search/SearchViewResultOtherTemplateData.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "support/TempHome.h"
#include "uikit/BaseButton.h"
#include "uikit/MaskImageView.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

// Collects what a cell hands to its tap block, one pair per tap in the order they arrive. The
// lambda from block() captures this, so the Taps object has to stay alive and in place while a tap
// can still reach the cell.
struct Taps {
    QList<QPair<QVariant, QVariant>> calls;
    TemplateCell::TapBlock block() {
        return [this](const QVariant &d, const QVariant &e) { calls.append({d, e}); };
    }
};

// Returns the cell as its base type, so one test body can drive both kinds. The width is fixed at
// 1280, while the height comes from the static height() of the concrete class.
template <class T> std::shared_ptr<PosterGridCell> makeCell() {
    auto cell = std::make_shared<T>();
    cell->initCell();
    cell->resize(1280, int(T::height()));
    return cell;
}

} // namespace

// QtTest passes column values through QVariant, so addColumn and QFETCH need this pointer type
// registered as a metatype.
Q_DECLARE_METATYPE(std::shared_ptr<PosterGridCell>)

class TestSearchPosters : public QObject {
    Q_OBJECT
private slots:
    // The other videos of a search answer, as the service sends them, in the two four-poster
    // cells the search grid reuses: each view shows its item's texts and hands back the item.
    void searchResultsFillTheFourPosterCells_data() {
        QTest::addColumn<std::shared_ptr<PosterGridCell>>("cell");
        QTest::newRow("four vertical") << makeCell<FourVerticalCell>();
        QTest::newRow("four horizontal") << makeCell<FourHorizontalCell>();
    }
    void searchResultsFillTheFourPosterCells() {
        QFETCH(std::shared_ptr<PosterGridCell>, cell);
        // The second item leaves out most of the keys the first one has, so the mapping must also
        // accept items with absent fields.
        const MappingResult mapped = SearchViewResultOperation::restObjectMapping()->mapData(R"({
            "err_code": 200, "data": {"otherVideos": [{"type": "4v", "templateData": [
              {"name": "山河", "jumpType": "", "picUrl": "", "icon": "", "tag": "",
               "desc": "第1集", "duration": "45:00", "videoId": "2001"},
              {"name": "远方", "desc": "电影", "videoId": "2002"}]}]}})");
        QVERIFY2(!mapped.failed(), qPrintable(mapped.error));
        const auto result =
            mapped.as<SearchViewResultOperation>()->data().object<SearchViewResult>();
        QVERIFY(result);
        const auto row = result->otherVideos().objects<SearchViewResultOther>().value(0);
        QVERIFY(row);
        const auto items = row->templateData().safeList();
        // The pointer is tested before count() is called on it. Two items for a four-poster cell
        // leave views 2 and 3 without content.
        QVERIFY(items && items->count() == 2);

        // A child of a hidden widget reports isVisible() as false, so without show() the later
        // check on views[2] would pass even if the cell had not hidden it.
        cell->show();
        Taps taps;
        cell->setContent(items, taps.block());
        const auto views = cell->itemViews();
        QCOMPARE(views[0]->name()->text(), QStringLiteral("山河"));
        QCOMPARE(views[0]->descBtn()->title(), QStringLiteral("第1集"));
        QCOMPARE(views[1]->name()->text(), QStringLiteral("远方"));
        QVERIFY(!views[2]->isVisible());
        // Clicking the second view rather than the first proves that the tap carries that view's
        // own item: index 1 must give videoId 2002, not 2001.
        QTest::mouseClick(views[1]->maskImageView(), Qt::LeftButton);
        QCOMPARE(taps.calls.size(), 1);
        // A payload of another type ends as a null pointer here, which the next check reports
        // before videoId() is read.
        const auto tapped = std::dynamic_pointer_cast<SearchViewResultOtherTemplateData>(
            taps.calls[0].first.value<ArchivablePtr>());
        QVERIFY(tapped);
        QCOMPARE(tapped->videoId(), QStringLiteral("2002"));
    }
};

VYRO_TEST_MAIN(TestSearchPosters)
#include "tst_searchposters.moc"
