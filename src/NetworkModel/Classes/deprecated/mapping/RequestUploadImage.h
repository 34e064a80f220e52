// Multipart bodies that carry one JPEG picture, for upload requests.
#pragma once

#include "platform/HttpRequest.h"

#include <QString>
#include <QVariantMap>

class RequestUploadImage {
public:
    // Appends one image part ("image.jpeg", with its own Content-Length line) to the body
    // and closes it; "Content-Type" names the new boundary.
    static void appendImageData(HttpRequest &request, const QByteArray &jpeg, const QString &name);
    // Replaces the body with the form fields (all but "pic") and one image part
    // ("image.jpg"); sets "Content-Type" and "Content-Length".
    static void appendImageAndFormData(HttpRequest &request, const QByteArray &jpeg,
                                       const QString &name, const QVariantMap &params);

    // The same bodies for a given boundary.
    static QByteArray imagePart(const QByteArray &body, const QByteArray &jpeg, const QString &name,
                                const QString &boundary);
    static QByteArray imageAndFormBody(const QByteArray &jpeg, const QString &name,
                                       const QVariantMap &params, const QString &boundary);
};
