#include "platform/jet/readerclient.h"

#include "platform/controls/exception.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {
const char* const kReaderName = "kestrova-mdb-reader";

QString Candidate(const QString& dir) {
    if (dir.isEmpty()) return {};
    const QString path = dir + u'/' + QLatin1String(kReaderName);
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable() ? path : QString();
}
} // namespace

QString ReaderProgram() {
    QStringList dirs;
    dirs << qEnvironmentVariable("KESTROVA_LIBEXEC_DIR");
    if (QCoreApplication::instance()) dirs << QCoreApplication::applicationDirPath();
    dirs << QStringLiteral(KESTROVA_LIBEXEC_INSTALL_DIR) << QStringLiteral(KESTROVA_BUILD_BIN_DIR);
    for (const QString& d : dirs) {
        const QString p = Candidate(d);
        if (!p.isEmpty()) return p;
    }
    return {};
}

void CheckDatabase(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("Could not find file '%1'.").arg(file));
    const QByteArray head = f.read(0x20);
    if (head.size() < 0x20 || !head.mid(4).startsWith("Standard Jet DB"))
        throw Exception(QStringLiteral("Unrecognized database format '%1'.").arg(file));
}

TReaderTable ReadTable(const QString& file, const QString& table, const QStringList& columns) {
    throw Exception(
        QStringLiteral("The database reader is not available to read '%1' from '%2'.").arg(table, file));
}
