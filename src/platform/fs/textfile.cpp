#include "platform/fs/textfile.h"

#include "platform/errors/exception.h"
#include "platform/fs/contentpath.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>

QStringList LoadStringsFromFile(const QString& path, const QString& folder) {
    QFile file(path);
    const auto fail = [&](const QString& reason) {
        throw EFOpenError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(QFileInfo(path).absoluteFilePath(), reason));
    };
    // A folder opens on Linux but is no file; say so as the toolkit's platform did.
    const QFileInfo info(path);
    if (!folder.isEmpty() && (info.exists() || info.isSymLink()) && !LiesInside(path, folder))
        fail(qt_error_string(ENOENT));
    if (info.isDir()) fail(QStringLiteral("Is a directory"));
    // A pipe or a device would make the read wait, or never end.
    if (info.exists() && !info.isFile()) fail(QStringLiteral("Not a regular file"));
    if (!file.open(QIODevice::ReadOnly)) fail(file.errorString());
    QByteArray bytes = file.read(KMaxTextBytes + 1);
    if (file.error() != QFileDevice::NoError) fail(file.errorString());
    if (bytes.size() > KMaxTextBytes) {
        // Line breaks are single bytes that no GBK character contains: cutting there splits none.
        bytes.truncate(KMaxTextBytes);
        const qsizetype end = qMax(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
        if (end > 0) bytes.truncate(end);
    }
    return StringsFromBytes(bytes);
}

QStringList StringsFromBytes(QByteArray bytes) {
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) bytes.truncate(nul);

    // The decoder drops a sequence cut off at the very end; a line feed after it makes it a
    // replacement character like any other broken sequence, and is taken off again.
    bytes.append('\n');
    QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (text.endsWith(u'\n')) text.chop(1);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines << text.mid(start);
    return lines;
}

QString LoadTextFromFile(const QString& path, const QString& folder) {
    return LoadStringsFromFile(path, folder).join(u'\n');
}
