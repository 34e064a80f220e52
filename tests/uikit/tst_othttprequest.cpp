/*
 * Runs an HTTP request class and its parameter builders through their paces, with a fake service
 * giving the answers. A network test sets up a route, wraps the URL with get(), attaches a Log as
 * delegate and calls start; the QTRY macros then run the event loop until the expected callbacks
 * have been logged. The order of the logged texts matters as much as their content. The last two
 * tests need no service: they compare parsed or built URLs, headers and bodies with exact strings.
 */
#include "uikit/OTHTTPRequest.h"

#include "uikit/HttpRequestGetAndPostParams.h"
#include "uikit/ModalRunner.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "support/FakeService.h"
#include "support/TempHome.h"

namespace {

// Every callback, in order, as short texts.
struct Log : OTHTTPRequestDelegate {
    QStringList calls;
    void otHTTPRequestFinished(OTHTTPRequest *r) override {
        calls << QString("finished %1").arg(r->responseStatusCode());
    }
    void otHTTPRequestFailed(OTHTTPRequest *, const HttpError &e) override {
        calls << QString("failed %1").arg(e.code);
    }
    void otHTTPRequestDidReceiveResponse(OTHTTPRequest *, const HttpResponse &r) override {
        calls << QString("response %1").arg(r.statusCode);
    }
    // Total data is stored rather than logged, because the number of pieces a body arrives in can
    // vary and would make the exact comparisons of calls unreliable.
    void otHTTPRequestDataUpdatedTotalData(OTHTTPRequest *, const QByteArray &,
                                           const QByteArray &total) override {
        last = total;
    }
    QByteArray last;
};

HttpRequest get(const QUrl &url) {
    HttpRequest r;
    r.url = url;
    return r;
}

} // namespace

// One service instance serves the whole class, so its routes and request log carry over between
// tests unless they are cleared.
class TestOTHTTPRequest : public QObject {
    Q_OBJECT
    FakeService service;

private slots:
    // If the service can't start, this check fails and Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(service.start()); }
    // Runs before each test function and each data row, so requestCount sees just the requests of
    // the current test.
    void init() {
        service.clearRoutes();
        service.clearLog();
    }

    // An error answer with a body is finished like any other; a finished request does
    // not start again.
    void errorStatusIsFinishedWithItsBody() {
        service.route("GET", "/r/missing", FakeResponse::withStatus(404, "no such page"));
        OTHTTPRequest request(get(service.url("/r/missing")));
        Log log;
        request.setDelegate(&log);
        // Before any answer, the status is 0 and the data is absent, which is not the same as an
        // empty body.
        QCOMPARE(request.responseStatusCode(), 0);
        QVERIFY(!request.responseData());
        request.start();
        // The second call comes while the first fetch is under way and must not open another; the
        // request count at the end covers this too.
        request.start();
        QTRY_COMPARE(log.calls, QStringList({"response 404", "finished 404"}));
        QCOMPARE(request.responseData().value(), QByteArray("no such page"));
        QCOMPARE(log.last, QByteArray("no such page"));
        QCOMPARE(request.responseString().value(), QString("no such page"));
        request.start();
        // Gives an unwanted further fetch time to reach the service before the count is read.
        QTest::qWait(100);
        QCOMPARE(service.requestCount("/r/missing"), 1);
    }

    // After a failure or a cancel, start begins a new connection with an empty buffer.
    void failureAndCancelAllowANewStart() {
        // The body breaks off after 4 of its 10 bytes. The response callback may come before the
        // failure, so the test looks at the last logged call instead of the whole list.
        service.route("GET", "/r/cut", FakeResponse::bytes("0123456789").truncateAfter(4));
        OTHTTPRequest request(get(service.url("/r/cut")));
        Log log;
        request.setDelegate(&log);
        request.start();
        QTRY_VERIFY(!log.calls.isEmpty() && log.calls.last().startsWith("failed"));
        // The 4 bytes that did arrive are not offered as data after a failure.
        QVERIFY(!request.responseData());
        QVERIFY(!request.response());

        // The 100 ms delay keeps the answer from arriving before the cancel below.
        service.route("GET", "/r/cut", FakeResponse::bytes("0123456789").delayed(100));
        log.calls.clear();
        request.start();
        request.cancel();
        // 300 ms outlasts the delay, so a callback from the cancelled connection would have shown
        // up by now.
        QTest::qWait(300);
        QVERIFY(log.calls.isEmpty());
        request.start();
        // Index 0 holds the response and index 1 the end. value(1) gives an empty string while the
        // list is still short, so polling it can't go out of range.
        QTRY_COMPARE(log.calls.value(1), QString("finished 200"));
        // Exactly ten bytes: nothing is left over from the cut or the cancelled attempt.
        QCOMPARE(request.responseData().value(), QByteArray("0123456789"));
    }

    void onlyWebUrlsAreFetched() {
        OTHTTPRequest request(get(QUrl("file:///etc/hostname")));
        Log log;
        request.setDelegate(&log);
        request.start();
        // The failure is the sole callback; no response comes first.
        QTRY_COMPARE(log.calls,
                     QStringList({QString("failed %1").arg(HttpError::kUnsupportedURL)}));
    }

    // A low-priority request waits, callbacks and all, while a modal run is under way.
    void lowPriorityWaitsForTheModalRun_data() {
        QTest::addColumn<bool>("lowPriority");
        QTest::newRow("low priority") << true;
        QTest::newRow("normal priority") << false;
    }
    void lowPriorityWaitsForTheModalRun() {
        QFETCH(bool, lowPriority);
        service.route("GET", "/r/modal", FakeResponse::bytes("body"));
        OTHTTPRequest request(get(service.url("/r/modal")));
        request.setIsLowPriority(lowPriority);
        Log log;
        request.setDelegate(&log);
        QWidget window;
        QStringList duringRun;
        // Fires inside the modal run's event loop, since runModalForWindow below blocks until
        // stopModal. The request therefore starts while the run is under way.
        QTimer::singleShot(0, &window, [&] { request.start(); });
        QTimer::singleShot(400, &window, [&] {
            duringRun = log.calls;
            ModalRunner::shared().stopModal();
        });
        ModalRunner::shared().runModalForWindow(&window);
        // After 400 ms the log must be empty for the low-priority row and filled for the normal
        // one. The next check shows that the waiting request still finishes after the run.
        QCOMPARE(duringRun.isEmpty(), lowPriority);
        QTRY_COMPARE(log.calls.value(1), QString("finished 200"));
    }

    void parsesQueryWithoutDecoding() {
        // A URL without a query and a null string both give no map at all, not an empty one.
        QVERIFY(!OTHTTPRequest::parseGetParamsFromURLString("http://h/p"));
        QVERIFY(!OTHTTPRequest::parseGetParamsFromURLString(QString()));
        const QVariantMap params =
            OTHTTPRequest::parseGetParamsFromURLString("http://h/p?x=1&y&x=2&z=a%20b=c#f").value();
        // The later x replaces the earlier one and y, having no equals sign, is dropped. z is
        // split at its first equals sign, so the second one and the fragment stay in its value.
        QCOMPARE(params, QVariantMap({{"x", "2"}, {"z", "a%20b=c#f"}}));
        // é becomes its two UTF-8 bytes, C3 A9, and reserved characters such as / and & are
        // escaped as well.
        QCOMPARE(OTHTTPRequest::urlEncode("a b/é&=?"), QString("a%20b%2F%C3%A9%26%3D%3F"));
        QCOMPARE(OTHTTPRequest::urlDecode("a%20b%2F%C3%A9"), QString("a b/é"));
    }

    void buildsQueryFormAndMultipartBodies() {
        HttpRequest request = get(QUrl("http://h/p?old=1"));
        HttpRequestGetAndPostParams::setUpGetParams(request, {{"b", "2 3"}, {"a", "1"}});
        // The old query is replaced, and the keys come out sorted because QVariantMap keeps them
        // in key order.
        QCOMPARE(request.url.toString(QUrl::FullyEncoded), QString("http://h/p?a=1&b=2%203"));
        // A skipped last key leaves the separator behind.
        HttpRequestGetAndPostParams::setUpGetParams(request, {{"a", "1"}, {"z", 5}});
        // z holds an int where the kept values are strings, so it is left out, though the & before
        // it is already written.
        QCOMPARE(request.url.toString(QUrl::FullyEncoded), QString("http://h/p?a=1&"));

        HttpRequestGetAndPostParams::setUpPostParams(request, {{"k", "v&w"}});
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.body, QByteArray("k=v%26w"));
        QCOMPARE(request.header("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded; charset=utf-8"));

        // Only fileData is set, so the field name, file name and content type in the expected body
        // are the struct's defaults.
        OTHTTPRequestUploadFile file;
        file.fileData = "DATA";
        HttpRequest onlyFile = get(QUrl("http://h/u"));
        HttpRequestGetAndPostParams::setUpMultiPartFormDataRequestWithPostParams(onlyFile, {},
                                                                                 {file});
        const QByteArray type = onlyFile.header("Content-Type");
        QVERIFY(type.startsWith("multipart/form-data; charset=utf-8; boundary=0xKhTmLbOuNdArY-"));
        // 9 is the length of "boundary=". The boundary's tail isn't fixed, so the expected body is
        // put together from the header just read.
        const QByteArray boundary = type.mid(type.indexOf("boundary=") + 9);
        QCOMPARE(onlyFile.body,
                 "--" + boundary +
                     "\r\nContent-Disposition: form-data; name=\"name\"; filename=\"fileName\"\r\n"
                     "Content-Type: application/octet-stream\r\n\r\nDATA\r\n--" +
                     boundary + "--\r\n");
        QCOMPARE(onlyFile.header("Content-Length"), QByteArray::number(onlyFile.body.size()));

        HttpRequest onlyParams = get(QUrl("http://h/u"));
        onlyParams.setHeader("Content-Type", "multipart/form-data; boundary=mine");
        HttpRequestGetAndPostParams::setUpMultiPartFormDataRequestWithPostParams(onlyParams,
                                                                                 {{"k", "v"}}, {});
        // A Content-Type set beforehand is kept.
        QCOMPARE(onlyParams.header("Content-Type"),
                 QByteArray("multipart/form-data; boundary=mine"));
        // mid(2, 52) skips the leading dashes and takes the boundary from the body itself: the
        // 16-character prefix and 36 characters more.
        QVERIFY(
            onlyParams.body.endsWith("\r\n\r\nv\r\n--" + onlyParams.body.mid(2, 52) + "--\r\n"));
        QCOMPARE(FakeRequest::parseMultipart(
                     "multipart/form-data; boundary=" + onlyParams.body.mid(2, 52), onlyParams.body)
                     .value(0)
                     .data,
                 QByteArray("v"));
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included below
// it.
VYRO_TEST_MAIN(TestOTHTTPRequest)
#include "tst_othttprequest.moc"
