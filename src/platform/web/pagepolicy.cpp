#include "platform/web/pagepolicy.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace {
QString GPageFolder;

const char* ChromiumFlags = "QTWEBENGINE_CHROMIUM_FLAGS";
// Appended last, so that they win over the same switches given in the environment.
const char* const IsolationSwitches[] = {
    "--force-webrtc-ip-handling-policy=disable_non_proxied_udp",
    "--host-resolver-rules=\"MAP * ~NOTFOUND\"",
};

// Whether `path` (absolute, clean) lies inside `folder` (absolute, clean).
bool Inside(const QString& path, const QString& folder) {
    if (folder.isEmpty()) return false;
    if (folder == u"/") return path.startsWith(u'/');
    return path.startsWith(folder) && path.size() > folder.size() && path.at(folder.size()) == u'/';
}

QString CanonicalFolder() {
    return QFileInfo(PageFolder()).canonicalFilePath();
}

class TPageRequestInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!IsPageResource(info.requestUrl())) info.block(true);
    }
};

// A javascript: link would replace the page with what its script returns, past every navigation
// check; the click on it is cancelled before the page sees it. Runs in the program's own world.
const char* LinkGuardScript = R"((function(){
  var scripted = function(u){
    return /^javascript:/i.test(String(u || '').replace(/[\t\n\r]/g, '').replace(/^[\u0000-\u0020]+/, ''));
  };
  var guard = function(e){
    for (var n = e.target; n; n = n.parentNode) {
      if (n.localName !== 'a' && n.localName !== 'area') continue;
      var h = n.href;
      if (h && typeof h === 'object') h = h.baseVal;
      if (scripted(h) || scripted(n.getAttribute && n.getAttribute('href'))) e.preventDefault();
      return;
    }
  };
  window.addEventListener('click', guard, true);
  window.addEventListener('auxclick', guard, true);
  window.addEventListener('submit', function(e){
    if (e.target && scripted(e.target.action)) e.preventDefault();
  }, true);
})();)";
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
    return Inside(info.canonicalFilePath(), CanonicalFolder());
}

bool IsPageResource(const QUrl& url) {
    const QString scheme = url.scheme();
    if (scheme == u"data" || scheme == u"blob" || scheme == u"about") return true;
    if (!url.isLocalFile() || !url.host().isEmpty()) return false;
    const QString path = QDir::cleanPath(url.toLocalFile());
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return info.isFile() && Inside(info.canonicalFilePath(), CanonicalFolder());
    // Missing: the engine reports it; only the nearest folder that exists must be inside.
    QFileInfo parent(info.absolutePath());
    while (!parent.exists() && parent.absoluteFilePath() != u"/")
        parent = QFileInfo(parent.absolutePath());
    const QString folder = CanonicalFolder();
    const QString existing = parent.canonicalFilePath();
    return existing == folder || Inside(existing, folder);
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

void ApplyPagePolicy(QWebEngineProfile* profile) {
    profile->setUrlRequestInterceptor(new TPageRequestInterceptor(profile));
    QWebEngineSettings* s = profile->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    QWebEngineScript guard;
    guard.setName(QStringLiteral("kestrova-link-guard"));
    guard.setInjectionPoint(QWebEngineScript::DocumentCreation);
    guard.setWorldId(QWebEngineScript::ApplicationWorld);
    guard.setRunsOnSubFrames(true);
    guard.setSourceCode(QString::fromLatin1(LinkGuardScript));
    profile->scripts()->insert(guard);
}
