/*
 * Checks what the target is, then writes through QSaveFile, turning a failure at any step into an
 * Exception.
 */
#include "common/atomicwrite.h"

#include "platform/errors/exception.h"

#include <QFileInfo>
#include <QSaveFile>

void WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw Exception(QStringLiteral("Cannot write %1: not a regular file").arg(path));
    QSaveFile file(path);
    // Without commit(), QSaveFile drops its temporary.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}
