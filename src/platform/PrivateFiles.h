// The one rule for what holds the user's private data (settings, stores, caches, logs,
// crash reports, installers): folders only the user may enter (0700), files only the user
// may read (0600).
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

class PrivateFiles {
public:
    static constexpr QFileDevice::Permissions kFolderMode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    static constexpr QFileDevice::Permissions kFileMode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    // Creates `path` and its missing parents (each made 0700) and narrows `path` to 0700,
    // and, when `path` lies below `base`, every folder between them (`base` itself never);
    // a symbolic link is never followed to narrow what it points at. True when the folder
    // exists afterwards.
    static bool makeFolder(const QString &path, const QString &base = {});
    // `path` is a folder itself (no symbolic link), the user's, and closed to everyone else:
    // a place to keep what is later opened or run from there.
    static bool isPrivateFolder(const QString &path);
    // Makes `path` (and its missing parents) 0700 when it is missing; true when it then is a
    // private folder. An existing folder is taken only when it was private already: what
    // others could have put in it stays untrusted.
    static bool ensurePrivateFolder(const QString &path);
    // Narrows an existing file to 0600.
    static void narrowFile(const QString &path);
    // Replaces the file's contents atomically with a file only the user may read, in a
    // private folder made as makeFolder makes it.
    static bool writeFile(const QString &path, const QByteArray &bytes);
};
