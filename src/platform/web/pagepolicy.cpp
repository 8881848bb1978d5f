#include "platform/web/pagepolicy.h"

#include "platform/fs/contentpath.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

namespace {
QString GPageFolder;

const char* ChromiumFlags = "QTWEBENGINE_CHROMIUM_FLAGS";
// Appended last, so that they win over the same switches given in the environment.
const char* const IsolationSwitches[] = {
    "--force-webrtc-ip-handling-policy=disable_non_proxied_udp",
    "--host-resolver-rules=\"MAP * ~NOTFOUND\"",
};

QString CanonicalFolder() {
    return QFileInfo(PageFolder()).canonicalFilePath();
}

} // namespace

void SetPageFolder(const QString& folder) {
    GPageFolder = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

QString PageFolder() {
    return GPageFolder.isEmpty() ? QDir::currentPath() : GPageFolder;
}

bool IsPageFile(const QUrl& url) {
    if (!url.isLocalFile()) return false;
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile()) return false;
    return CanonicalInside(info.canonicalFilePath(), CanonicalFolder());
}

bool IsPageResource(const QUrl& url) {
    const QString scheme = url.scheme();
    if (scheme == u"data" || scheme == u"blob" || scheme == u"about") return true;
    if (!url.isLocalFile() || !url.host().isEmpty()) return false;
    const QString path = QDir::cleanPath(url.toLocalFile());
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return info.isFile() && CanonicalInside(info.canonicalFilePath(), CanonicalFolder());
    // Missing: the engine reports it; only the nearest folder that exists must be inside.
    QFileInfo parent(info.absolutePath());
    while (!parent.exists() && parent.absoluteFilePath() != u"/")
        parent = QFileInfo(parent.absolutePath());
    const QString folder = CanonicalFolder();
    const QString existing = parent.canonicalFilePath();
    return existing == folder || CanonicalInside(existing, folder);
}

void PreparePageIsolation() {
    QByteArray flags = qgetenv(ChromiumFlags);
    for (const char* s : IsolationSwitches) {
        if (flags.contains(s)) continue;
        if (!flags.isEmpty()) flags += ' ';
        flags += s;
    }
    qputenv(ChromiumFlags, flags);
}
