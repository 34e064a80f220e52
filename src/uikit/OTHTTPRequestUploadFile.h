// One file of a multipart form body: the form field, the file name sent, its type and
// its bytes.
#pragma once

#include <QByteArray>
#include <QString>

struct OTHTTPRequestUploadFile {
    QString name = QStringLiteral("name");
    QString fileName = QStringLiteral("fileName");
    QString contentType; // empty: "application/octet-stream"
    QByteArray fileData;
};
