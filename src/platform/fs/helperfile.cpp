#include "platform/fs/helperfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString FindHelperFile(const QString& name, THelperKind kind) {
    QStringList dirs{qEnvironmentVariable("KESTROVA_LIBEXEC_DIR")};
    // Before the application object exists (a reader started ahead), the program's folder comes from
    // the kernel, as the application object has it.
    const QString self =
        QCoreApplication::instance()
            ? QCoreApplication::applicationDirPath()
            : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    if (!self.isEmpty()) dirs << self << self + QStringLiteral("/../libexec/kestrova");
    dirs << QStringLiteral(KESTROVA_LIBEXEC_INSTALL_DIR) << QStringLiteral(KESTROVA_BUILD_BIN_DIR);
    for (const QString& d : dirs) {
        if (d.isEmpty()) continue;
        const QString path = d + u'/' + name;
        const QFileInfo info(path);
        if (info.isFile() && (kind == THelperKind::Module || info.isExecutable())) return path;
    }
    return {};
}
