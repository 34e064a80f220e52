// Drives the home page for the scenario script (scenario_home.py).
//   scenario_home first-screen --base-url URL
//     opens the home page in a 1280x800 window against the service at URL and quits once
//     every picture of the rows in view has arrived (or after 20 s).
//   scenario_home scroll --demo DIR
//     serves a 40-row template page from an in-process service built from the demo rows
//     (banner, title, group and poster rows), scrolls it step by step and prints the 95th
//     percentile of one step's paint time (a step paints what it left to paint, as the event
//     loop's next frame would; a pass that repaints the whole window each step follows, for
//     comparison); then turns the banner carousel from item to item
//     and prints the 95th percentile of one animation frame's paint time.
//   scenario_home library-scroll --demo DIR
//     serves a 10-page library built from the demo library, opens its catalogue screen,
//     scrolls it step by step to the end while the pages are appended as they arrive, and
//     prints the 95th percentile of one step's paint time (as the event loop paints it).
#include "BenchSupport.h"

#include "app/HomeViewController.h"
#include "browse/CoverFlowCell.h"
#include "browse/CoverFlowItemView.h"
#include "browse/PosterGridCell.h"
#include "browse/PosterPictureView.h"
#include "browse/TemplateItemView.h"
#include "browse/TemplateViewController.h"
#include "search/LibViewController.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "support/FakeDirectory.h"
#include "support/FakeService.h"
#include "uikit/RowListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Times the paint events it delivers, for the scroll step's breakdown: the poster pictures'
// paints apart from every other widget's. What a repaint spends beyond both is the window's
// own work (composing the backing store and sending it to the display).
class PaintTimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    double picturePaintMs = 0;
    double otherPaintMs = 0;
    bool notify(QObject *receiver, QEvent *event) override {
        if (event->type() != QEvent::Paint)
            return QApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const bool done = QApplication::notify(receiver, event);
        (qobject_cast<PosterPictureView *>(receiver) ? picturePaintMs : otherPaintMs) +=
            timer.nsecsElapsed() / 1e6;
        return done;
    }
};

PaintTimingApplication *timingApp() {
    return static_cast<PaintTimingApplication *>(qApp);
}

QList<PosterPictureView *> picturesInView(RowListView *list) {
    QList<PosterPictureView *> pictures;
    const auto range = list->rowsInView();
    for (int r = range.location; r < range.location + range.length; ++r) {
        QWidget *row = list->viewAtRow(r);
        if (auto *cell = qobject_cast<PosterGridCell *>(row))
            for (auto *item : cell->itemViews())
                if (item->isVisible())
                    pictures << item->pic();
        if (auto *banner = qobject_cast<CoverFlowCell *>(row))
            for (QWidget *view : banner->coverFlowView()->visibleItemViews())
                pictures << qobject_cast<CoverFlowItemView *>(view)->pic();
    }
    return pictures;
}

int firstScreen(const QString &baseUrl) {
    MacJsonHttpOperationConfig::singleton().setBase_url(baseUrl);
    auto home = CocoaBaseViewController::create<HomeViewController>();
    QWidget *window = home->view();
    window->resize(1280, 800);
    window->show();
    QTimer poll;
    QElapsedTimer since;
    since.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *page = qobject_cast<TemplateViewController *>(home->templateViewController());
        if (page && page->tableView() && page->tableView()->numberOfRows() > 0) {
            const auto pictures = picturesInView(page->tableView());
            const bool done =
                !pictures.isEmpty() && std::all_of(pictures.begin(), pictures.end(),
                                                   [](auto *p) { return p->imageURL().isEmpty(); });
            if (done) {
                std::printf("pictures-in-view %lld\n", static_cast<long long>(pictures.size()));
                QCoreApplication::exit(0);
            }
        }
        if (since.elapsed() > 20000)
            QCoreApplication::exit(1);
    });
    poll.start(5);
    return QCoreApplication::exec();
}

// Paints what a scroll step left to paint, as the event loop's next frame does (Qt's update
// request to the window): the strip the step exposes where the list moves its pixels, the
// whole list where it cannot. Flushed to the display before it returns.
__attribute__((noinline)) void paintStep(QWidget *window) {
    QEvent update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window, &update);
}

// The CPU time the calling thread has used, in milliseconds: a step's CPU time is what it
// costs whether or not a loaded machine lets the thread run meanwhile.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Prints the count, 95th percentile and median of `times` (milliseconds).
void printFigures(const char *name, QList<double> times) {
    if (times.isEmpty()) {
        std::printf("%s-count 0\n", name);
        return;
    }
    std::sort(times.begin(), times.end());
    const double p95 =
        times.at(std::min<qsizetype>(times.size() - 1, qsizetype(times.size() * 0.95)));
    std::printf("%s-count %lld\n%s-p95-ms %.2f\n%s-median-ms %.2f\n", name,
                static_cast<long long>(times.size()), name, p95, name, times.at(times.size() / 2));
}

QByteArray fortyRows(const QString &demo) {
    QFile file(demo + "/v1/channel/getMinorDetail.json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonObject answer = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray rows = answer.value("data").toArray();
    QJsonArray forty;
    for (int i = 0; i < 40 && !rows.isEmpty(); ++i)
        forty.append(rows.at(i % rows.size()));
    answer.insert("data", forty);
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// Serves the demo folder from `service` and points the requests at it.
bool serveDemo(FakeService &service, const QString &demo) {
    if (!service.start())
        return false;
    FakeDirectory(demo).install(service);
    MacJsonHttpOperationConfig::singleton().setBase_url(service.baseUrl().toString());
    return true;
}

// The demo library four times over: 240 posters, ten pages of 24.
QByteArray tenPageLibrary(const QString &demo) {
    QFile file(demo + "/v1/channel/getLibraryList/libId=3.json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonObject whole = QJsonDocument::fromJson(file.readAll()).object();
    QJsonObject data = whole.value("data").toObject();
    const QJsonArray rows = data.value("items").toArray();
    QJsonArray repeated;
    for (int copy = 0; copy < 4; ++copy)
        for (const QJsonValue row : rows)
            repeated.append(row);
    data.insert("items", repeated);
    whole.insert("data", data);
    return QJsonDocument(whole).toJson(QJsonDocument::Compact);
}

int libraryScroll(const QString &demo) {
    constexpr int kPages = 10;
    FakeService service;
    if (!serveDemo(service, demo))
        return 1;
    QByteArray library = tenPageLibrary(demo);
    library.replace(FakeDirectory::kServicePlaceholder, service.baseUrl().toEncoded());
    service.route("GET", "/v1/channel/getLibraryList", [library](const FakeRequest &request) {
        return FakeResponse::json(FakeDirectory::pageAnswer(library,
                                                            request.queryItem("pageCount").toInt(),
                                                            request.queryItem("pageSize").toInt()));
    });

    auto screen = CocoaBaseViewController::create<LibViewController>();
    // The answers' delays are the screen's policy, not paint work: apply them at once.
    screen->setTimeScale(0);
    QWidget *window = screen->view();
    window->resize(1280, 748);
    window->show();
    screen->resetWithLibId(3);
    if (!bench::waitUntil([&] { return screen->initFinish(); }))
        return 1;
    RowListView *list = screen->libViewTableViewController()->tableView();
    const int allRows = BaseLibViewController::rowsFor(kPages * BaseLibViewController::kPageSize);

    QList<double> steps;
    const double stepPixels = 40;
    double y = 0;
    while (true) {
        if (y > list->documentHeight() - list->viewport()->height()) {
            if (list->numberOfRows() >= allRows)
                break;
            // At the end of what is loaded: the next page is on its way.
            const int rows = list->numberOfRows();
            if (!bench::waitUntil([&] { return list->numberOfRows() > rows; }))
                return 1;
            continue;
        }
        QElapsedTimer step;
        step.start();
        list->scrollToY(y);
        paintStep(window);
        steps << step.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        y += stepPixels;
    }
    std::printf("library-pages %d\nlibrary-rows %d\n", screen->pageCount(), list->numberOfRows());
    printFigures("library-scroll-step", steps);
    return 0;
}

int scroll(const QString &demo) {
    FakeService service;
    if (!serveDemo(service, demo))
        return 1;
    QByteArray page = fortyRows(demo);
    page.replace(FakeDirectory::kServicePlaceholder, service.baseUrl().toEncoded());
    service.route("GET", "/v1/channel/getMinorDetail", FakeResponse::json(page));

    auto controller = CocoaBaseViewController::create<TemplateViewController>();
    QWidget *window = controller->view();
    window->resize(1280, 748);
    window->show();
    controller->requestByChannelId(1);
    RowListView *list = controller->tableView();
    if (!bench::waitUntil([list] { return list->numberOfRows() >= 40; }))
        return 1;

    QList<double> steps, stepsCpu;
    // Each step's two parts: placing the rows (rows made or reused, their layout) and the
    // paint of the window (the pictures drawn, scaled where they are not yet).
    // The paint is split again: the pictures' paint events, the other widgets' paint
    // events, and the rest of the repaint.
    QList<std::pair<double, double>> parts;
    QList<std::pair<double, double>> paints;
    const double stepPixels = 40;
    for (int pass = 0; pass < 2; ++pass) {
        for (double y = 0; y < list->documentHeight() - window->height(); y += stepPixels) {
            const double cpuBefore = threadCpuMs();
            QElapsedTimer step;
            step.start();
            list->scrollToY(y);
            const double placed = step.nsecsElapsed() / 1e6;
            timingApp()->picturePaintMs = timingApp()->otherPaintMs = 0;
            paintStep(window);
            steps << step.nsecsElapsed() / 1e6;
            stepsCpu << threadCpuMs() - cpuBefore;
            parts.append({placed, steps.last() - placed});
            paints.append({timingApp()->picturePaintMs, timingApp()->otherPaintMs});
            // Let picture answers arrive between steps, as they would while a user scrolls.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        list->scrollToY(0);
    }
    printFigures("scroll-step", steps);
    printFigures("scroll-step-thread-cpu", stepsCpu);
    // The same steps with the whole window painted each time: what a step costs where
    // nothing of the last frame can be kept (a resize, the first frame of a page).
    {
        QList<double> whole;
        for (double y = 0; y < list->documentHeight() - window->height(); y += stepPixels) {
            QElapsedTimer step;
            step.start();
            list->scrollToY(y);
            window->repaint();
            whole << step.nsecsElapsed() / 1e6;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        list->scrollToY(0);
        printFigures("scroll-whole-window-step", whole);
    }
    // Where the slow steps (those at or above the 95th percentile) spend their time.
    QList<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    if (!sorted.isEmpty()) {
        const double p95 =
            sorted.at(std::min<qsizetype>(sorted.size() - 1, qsizetype(sorted.size() * 0.95)));
        double layout = 0, paint = 0, pictures = 0, widgets = 0;
        int slow = 0;
        for (qsizetype i = 0; i < steps.size(); ++i)
            if (steps.at(i) >= p95) {
                layout += parts.at(i).first;
                paint += parts.at(i).second;
                pictures += paints.at(i).first;
                widgets += paints.at(i).second;
                ++slow;
            }
        std::printf("scroll-slow-steps %d\nscroll-slow-layout-ms %.2f\nscroll-slow-paint-ms %.2f\n"
                    "scroll-slow-paint-pictures-ms %.2f\nscroll-slow-paint-other-widgets-ms %.2f\n"
                    "scroll-slow-paint-window-ms %.2f\n",
                    slow, layout / slow, paint / slow, pictures / slow, widgets / slow,
                    (paint - pictures - widgets) / slow);
    }

    // The banner row at the top: its carousel turns item by item once its pictures are in.
    auto *banner = qobject_cast<CoverFlowCell *>(list->viewAtRow(0));
    if (!banner)
        return 1;
    CoverFlowView *carousel = banner->coverFlowView();
    const auto picturesIn = [carousel] {
        const auto views = carousel->visibleItemViews();
        return std::all_of(views.begin(), views.end(), [](QWidget *view) {
            return qobject_cast<CoverFlowItemView *>(view)->pic()->imageURL().isEmpty();
        });
    };
    bench::waitUntil(picturesIn);
    QList<double> frames;
    for (int turn = 1; turn <= 12; ++turn) {
        carousel->scrollToItemAtIndex(turn % carousel->numberOfItems(), true);
        double drawnAt = -1;
        while (carousel->isScrolling()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (carousel->scrollOffset() == drawnAt)
                continue;
            drawnAt = carousel->scrollOffset();
            QElapsedTimer frame;
            frame.start();
            carousel->repaint();
            frames << frame.nsecsElapsed() / 1e6;
        }
    }
    printFigures("turn-frame", frames);
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    PaintTimingApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VyroTV"));
    app.setApplicationVersion(QStringLiteral(VYRO_APP_VERSION));
    const QStringList args = app.arguments();
    const auto value = [&args](const QString &name) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    };
    if (args.size() > 1 && args.at(1) == "first-screen")
        return firstScreen(value("--base-url"));
    if (args.size() > 1 && args.at(1) == "scroll")
        return scroll(value("--demo"));
    if (args.size() > 1 && args.at(1) == "library-scroll")
        return libraryScroll(value("--demo"));
    std::fprintf(stderr, "usage: scenario_home first-screen --base-url URL | scroll --demo DIR | "
                         "library-scroll --demo DIR\n");
    return 2;
}
