/*
 * Turns a file's content into the state of a reachability source, read once at construction and
 * again whenever the watcher signals a change.
 */
#include "testhooks/ReachabilityControlFile.h"

#include "platform/DrivenReachabilitySource.h"
#include "platform/ReachabilityMonitor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileSystemWatcher>

ReachabilityControlFile::ReachabilityControlFile(const QString &path)
    : QObject(QCoreApplication::instance()), m_path(path), m_watcher(new QFileSystemWatcher(this)) {
    auto source = std::make_unique<DrivenReachabilitySource>();
    // Kept because the monitor takes ownership below, while reread() still drives the source.
    m_source = source.get();
    // Done before the handover, so the source already holds the file's state when the monitor
    // receives it.
    reread();
    ReachabilityMonitor::shared().setSource(std::move(source));
    m_watcher->addPath(path);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        reread();
        // Files replaced by a rename leave the watch list.
        if (!m_watcher->files().contains(m_path))
            m_watcher->addPath(m_path);
    });
}

void ReachabilityControlFile::installFromEnvironment() {
    const QString path = qEnvironmentVariable(kEnvironmentVariable);
    if (!path.isEmpty())
        new ReachabilityControlFile(path);
}

void ReachabilityControlFile::reread() {
    QFile file(m_path);
    // A file that cannot be opened counts as offline, as does any trimmed text other than
    // lower-case "online".
    const bool online = file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == "online";
    if (online)
        m_source->goOnline();
    else
        m_source->goOffline();
}
