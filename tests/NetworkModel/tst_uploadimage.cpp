/*
 * Checks the multipart bodies that RequestUploadImage builds for image uploads, first byte for
 * byte with a fixed boundary, then through a real request. The image bytes include a line break
 * followed by two dashes, which looks like the start of a delimiter and must pass through
 * unchanged. The last test sends a body to a local fake service and compares the parts it parsed
 * with what went in.
 */
#include "NetworkModel/Classes/deprecated/mapping/RequestUploadImage.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

#include <QRegularExpression>
#include <QTest>

#include "support/FakeService.h"
#include "support/TempHome.h"

class TestUploadImage : public QObject {
    Q_OBJECT

    const QByteArray m_jpeg = QByteArray("\xFF\xD8\xFF\xE0 jpeg \r\n-- bytes \xFF\xD9", 22);

private slots:
    void imagePartLayout() {
        // The given prefix goes straight before the first delimiter with no line break added.
        // Content-Length inside the part counts the image's 22 bytes only, not the part's headers.
        const QByteArray body = RequestUploadImage::imagePart("PRE", m_jpeg, "face", "B");
        QCOMPARE(
            body,
            "PRE--B\r\nContent-Disposition: form-data; name=\"face\"; filename=\"image.jpeg\"\r\n"
            "Content-Length: 22\r\nContent-Type: image/jpeg\r\n\r\n" +
                m_jpeg + "\r\n--B--\r\n");
    }

    void imageAndFormLayout() {
        // Fields come out in key order, n before uid, and the number 2 is written as text. The
        // "pic" entry is left out, and this form ends without a final line break, unlike
        // imagePart.
        const QByteArray body = RequestUploadImage::imageAndFormBody(
            m_jpeg, "face", {{"uid", "7"}, {"pic", "x"}, {"n", 2}}, "B");
        QCOMPARE(body,
                 "--B\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\n2\r\n"
                 "--B\r\nContent-Disposition: form-data; name=\"uid\"\r\n\r\n7\r\n"
                 "--B\r\nContent-Disposition: form-data; name=\"face\"; filename=\"image.jpg\"\r\n"
                 "Content-Type: image/jpeg\r\n\r\n" +
                     m_jpeg + "\r\n--B--");
    }

    // Sent to the fake service, the parts come out whole: the header names the boundary
    // the body uses, and Content-Length matches.
    void uploadsReachTheService() {
        FakeService fake;
        QVERIFY(fake.start());
        fake.route("POST", "/up", FakeResponse::json("{}"));
        HttpRequest request;
        request.method = "POST";
        request.url = fake.url("/up");
        RequestUploadImage::appendImageAndFormData(request, m_jpeg, "face", {{"uid", "7"}});
        // The 36 characters are a UUID in upper case without braces, new for each call, so only
        // its shape can be checked.
        QVERIFY(QRegularExpression("^multipart/form-data;boundary=Boundary-[0-9A-F-]{36}$")
                    .match(QString::fromLatin1(request.header("Content-Type")))
                    .hasMatch());
        // This length covers the whole body, delimiters and part headers included.
        QCOMPARE(request.header("Content-Length"), QByteArray::number(request.body.size()));
        bool done = false;
        HttpClient::shared().start(request, [&done](const HttpResponse &) { done = true; });
        // The answer arrives through the event loop, which this wait keeps running; it also keeps
        // the captured local alive until the callback has run.
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        const auto sent = fake.lastRequest("/up");
        QVERIFY(sent);
        QVERIFY(sent->field("face"));
        QCOMPARE(sent->field("face")->data, m_jpeg);
        QCOMPARE(sent->field("face")->fileName, QByteArray("image.jpg"));
        QCOMPARE(sent->field("uid")->data, QByteArray("7"));

        // A second image part replaces the header with its own boundary.
        HttpRequest twice;
        RequestUploadImage::appendImageData(twice, m_jpeg, "a");
        const QByteArray firstType = twice.header("Content-Type");
        RequestUploadImage::appendImageData(twice, m_jpeg, "b");
        QVERIFY(twice.header("Content-Type") != firstType);
        // The text after '=' is the boundary, so this checks that the header belongs to the part
        // added last.
        QVERIFY(twice.body.endsWith(twice.header("Content-Type").split('=').last() + "--\r\n"));
        QCOMPARE(twice.body.count("filename=\"image.jpeg\""), 2);
    }
};

VYRO_TEST_MAIN_CORE(TestUploadImage)
#include "tst_uploadimage.moc"
