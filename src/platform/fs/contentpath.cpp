/*
 * Finds content files by walking a name one component at a time from a folder, and tests whether a
 * path lies below a folder. LiesInside resolves both paths and leaves the comparison to
 * CanonicalInside, which works on the text alone.
 */
#include "platform/fs/contentpath.h"

#include <QDir>
#include <QFileInfo>

QString FindContentPath(const QString& dir, const QString& name) {
    QString path = dir;
    QString normalised = name;
    normalised.replace(u'\\', u'/');
    const QStringList parts = normalised.split(u'/', Qt::SkipEmptyParts);
    bool found = true;
    for (const QString& part : parts) {
        const QString exact = path + u'/' + part;
        // After the first miss the remaining components are joined untested, so the result keeps
        // them as given.
        if (!found || part == u"." || part == u".." || QFileInfo::exists(exact)) {
            path = exact;
            continue;
        }
        QString match;
        const QDir d(path.isEmpty() ? QStringLiteral("/") : path);
        for (const QString& entry :
             d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        }
        if (match.isEmpty()) {
            found = false;
            path = exact;
        } else {
            path += u'/' + match;
        }
    }
    return path;
}

QString AppFile(const QString& appDir, const QString& name) {
    return FindContentPath(appDir, name);
}

bool CanonicalInside(const QString& path, const QString& folder) {
    if (folder.isEmpty() || path.isEmpty()) return false;
    // The root already ends in its separator, so the test below would look one character too far.
    if (folder == u"/") return path.startsWith(u'/') && path.size() > 1;
    // The separator test keeps /disc10/a out of /disc1, and the size test keeps out the folder
    // itself.
    return path.startsWith(folder) && path.size() > folder.size() && path.at(folder.size()) == u'/';
}

bool LiesInside(const QString& path, const QString& folder) {
    const QString canonicalFolder =
        QFileInfo(folder.isEmpty() ? QDir::currentPath() : folder).canonicalFilePath();
    return CanonicalInside(QFileInfo(path).canonicalFilePath(), canonicalFolder);
}
