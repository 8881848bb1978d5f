#include "platform/web/pagepolicy.h"

#include "platform/fs/contentpath.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

namespace {
QString GPageFolder;

const char* const KChromiumFlags = "QTWEBENGINE_CHROMIUM_FLAGS";
// Put last, so that they win over the same switches given in the environment, before them or after.
// No QUIC (nor WebTransport over it) at all.
const char* const KIsolationSwitches[] = {
    "--force-webrtc-ip-handling-policy=disable_non_proxied_udp",
    "--host-resolver-rules=\"MAP * ~NOTFOUND\"",
    "--disable-quic",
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

void AddEngineSwitch(const QByteArray& name, const QByteArray& value) {
    QByteArray flags = qgetenv(KChromiumFlags);
    if (flags.contains(name)) return;
    if (!flags.isEmpty()) flags += ' ';
    flags += name;
    if (!value.isEmpty()) flags += '=' + value;
    qputenv(KChromiumFlags, flags);
}

void PreparePageIsolation() {
    QByteArray flags = qgetenv(KChromiumFlags);
    // Ours taken out wherever they stand and put back at the end: a later copy of the same switch
    // with another value would otherwise be the one the engine takes.
    for (const char* s : KIsolationSwitches) {
        const QByteArray own(s);
        for (qsizetype at = flags.indexOf(own); at >= 0; at = flags.indexOf(own, at)) {
            const qsizetype end = at + own.size();
            const bool whole =
                (at == 0 || flags.at(at - 1) == ' ') && (end == flags.size() || flags.at(end) == ' ');
            if (whole)
                flags.remove(at, own.size());
            else
                at = end;
        }
    }
    flags = flags.simplified();
    for (const char* s : KIsolationSwitches) {
        if (!flags.isEmpty()) flags += ' ';
        flags += s;
    }
    qputenv(KChromiumFlags, flags);
}
