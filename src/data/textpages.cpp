#include "data/textpages.h"

#include "platform/fs/contentpath.h"
#include "platform/ini/inifile.h"

#include <QFileInfo>

namespace {
// The page file of a stem inside `folder`, or the fallback. Only a regular file inside the disc
// counts as existing.
QString PagePath(const QString& appDir, const QString& folder, const QString& stem, const QString& fallback) {
    // The stem comes from the database: it must name a file in the folder, never a way out of it.
    const bool plainName = !stem.contains(u'/') && !stem.contains(u'\\') && !stem.contains(QChar(0));
    if (plainName) {
        const QString path = AppFile(appDir, folder + u'/' + stem + QStringLiteral(".htm"));
        if (QFileInfo(path).isFile() && LiesInside(path, appDir)) return path;
    }
    return AppFile(appDir, fallback);
}
} // namespace

QString KeyPointsName(const QString& wm) {
    QString name = wm;
    const qsizetype at = name.indexOf(u'w', 0, Qt::CaseInsensitive);
    if (at >= 0) name[at] = u'x';
    return name;
}

QString AnnotationPagePath(const QString& appDir, const QString& wm) {
    return PagePath(appDir, QStringLiteral("Property"), wm, QStringLiteral("sx.htm"));
}

QString KeyPointsPagePath(const QString& appDir, const QString& wm) {
    return PagePath(appDir, QStringLiteral("cy"), KeyPointsName(wm), QStringLiteral("xz.htm"));
}

THtmlBgColor ReadHtmlBgColor(const QString& appDir) {
    THtmlBgColor colour;
    const QString file = AppFile(appDir, QStringLiteral("Color.ini"));
    if (!QFileInfo(file).isFile() || !LiesInside(file, appDir)) return colour;
    const TIniFile ini(file);
    const QString section = QStringLiteral("HTML BackgroundColor");
    colour.R = ini.ReadInteger(section, QStringLiteral("R"), 224);
    colour.G = ini.ReadInteger(section, QStringLiteral("G"), 169);
    colour.B = ini.ReadInteger(section, QStringLiteral("B"), 220);
    return colour;
}

qint32 HtmlBgColorValue(qint32 r, qint32 g, qint32 b) {
    return qint32((quint32(r) & 0xFF) | ((quint32(g) & 0xFF) << 8) | ((quint32(b) & 0xFF) << 16));
}
