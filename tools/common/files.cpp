/*
 * Both functions turn Qt's file errors into an Exception naming the path, so callers need no
 * checks of their own.
 */
#include "common/files.h"

#include "platform/controls/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QByteArray ReadWholeFile(const QString& path) {
    QFile f(path);
    // Tested before the open, because opening a pipe can already block.
    if (!QFileInfo(path).isFile())
        throw Exception(QStringLiteral("cannot read %1: it is not a regular file").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return f.readAll();
}

void WriteWholeFile(const QString& path, const QByteArray& bytes) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) throw Exception(QStringLiteral("cannot create %1").arg(dir));
    QFile f(path);
    // The flush brings out buffered write errors here, where they can still be reported.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw Exception(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
}
