/*
 * Resolves addresses in two stages: the dynamic loader gives each one's module and offset, then
 * addr2line runs once per module with all of that module's offsets. Every line is first filled
 * with a "module+0xoffset" text, which is replaced only where the tool gives a usable answer. A
 * module that times out, or is not reached before the deadline, therefore still has its lines, and
 * the order of the input is kept.
 */
#include "platform/Symbolicator.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <dlfcn.h>

Symbolicator::Frame Symbolicator::locate(quintptr address) {
    Frame frame;
    frame.address = address;
    Dl_info info{};
    // Address 0, or one that no loaded module holds, leaves the module empty and keeps the raw
    // address as the offset.
    if (address && dladdr(reinterpret_cast<void *>(address), &info) && info.dli_fname) {
        frame.module = QString::fromLocal8Bit(info.dli_fname);
        frame.offset = address - reinterpret_cast<quintptr>(info.dli_fbase);
        // The main program may be named by its bare name: use the real path.
        if (!frame.module.contains(QLatin1Char('/')) || frame.module.isEmpty())
            frame.module = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    } else {
        frame.offset = address;
    }
    return frame;
}

QStringList Symbolicator::arguments(const QString &module, const QList<quintptr> &offsets) {
    QStringList args{QStringLiteral("-e"), module, QStringLiteral("-f"), QStringLiteral("-C"),
                     QStringLiteral("-p")};
    // Written in base 16 to match the prefix: offset 4660 becomes "0x1234".
    for (quintptr offset : offsets)
        args << QStringLiteral("0x%1").arg(offset, 0, 16);
    return args;
}

QString Symbolicator::symbolicate(const QList<quintptr> &addresses, int timeoutMs) {
    QList<Frame> frames;
    // Grouping loses the order of the addresses; the indexes lead each answer back to its own
    // line.
    QMap<QString, QList<int>> byModule; // module -> indexes into frames
    for (quintptr address : addresses) {
        // The step back matters when a call is the last instruction of its function: offset 0x1235
        // may already belong to the next function, while 0x1234 lies inside the call. The fallback
        // text shows the reduced offset too.
        Frame frame = locate(address);
        // A return address points after the call; the call itself is one byte back.
        if (frame.offset > 0)
            frame.offset -= 1;
        if (!frame.module.isEmpty())
            byModule[frame.module] << int(frames.size());
        frames << frame;
    }
    QStringList lines(frames.size());
    for (int i = 0; i < frames.size(); ++i)
        lines[i] = QStringLiteral("%1+0x%2")
                       .arg(QFileInfo(frames[i].module).fileName())
                       .arg(frames[i].offset, 0, 16);

    const QDeadlineTimer deadline(timeoutMs);
    for (auto it = byModule.cbegin(); it != byModule.cend(); ++it) {
        // Checked before each module, so no further tool is started once the time is used up.
        if (deadline.hasExpired())
            break;
        // Built in the order of the indexes, so that output line k belongs to index k.
        QList<quintptr> offsets;
        for (int index : it.value())
            offsets << frames[index].offset;
        QProcess tool;
        tool.setProcessChannelMode(QProcess::SeparateChannels);
        tool.start(QString::fromLatin1(kTool), arguments(it.key(), offsets), QIODevice::ReadOnly);
        if (!tool.waitForStarted(int(qMax<qint64>(1, deadline.remainingTime()))) ||
            !tool.waitForFinished(int(qMax<qint64>(1, deadline.remainingTime())))) {
            tool.kill();
            tool.waitForFinished(500);
            continue;
        }
        const QStringList out =
            QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'));
        // One line per address with -p (inlined frames are not asked for).
        for (int k = 0; k < it.value().size() && k < out.size(); ++k) {
            const QString line = out[k].trimmed();
            if (!line.isEmpty() && !line.startsWith(QLatin1String("??")))
                lines[it.value()[k]] = line;
        }
    }
    return lines.join(QLatin1Char('\n'));
}
