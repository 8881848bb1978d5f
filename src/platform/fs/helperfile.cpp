/*
 * Tries a list of folders in order and returns the path in the first one that holds a usable
 * helper.
 */
#include "platform/fs/helperfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString FindHelperFile(const QString& name, THelperKind kind) {
    QStringList dirs{qEnvironmentVariable("KESTROVA_LIBEXEC_DIR")};
    // applicationDirPath needs the application object; before that exists these two folders are
    // left out.
    if (QCoreApplication::instance())
        dirs << QCoreApplication::applicationDirPath()
             << QCoreApplication::applicationDirPath() + QStringLiteral("/../libexec/kestrova");
    dirs << QStringLiteral(KESTROVA_LIBEXEC_INSTALL_DIR) << QStringLiteral(KESTROVA_BUILD_BIN_DIR);
    for (const QString& d : dirs) {
        // An unset variable gives an empty entry, which would otherwise search the root.
        if (d.isEmpty()) continue;
        const QString path = d + u'/' + name;
        const QFileInfo info(path);
        if (info.isFile() && (kind == THelperKind::Module || info.isExecutable())) return path;
    }
    return {};
}
