/*
 * Sets up, on one profile, what its pages may request, do and follow. The request filter, the
 * settings and the injected script belong to the profile, so its pages share them without any step
 * of their own. The filter judges the address of a request, while the script cancels clicks and
 * submits that would run code without making one. Profile() in enginelayer.cpp applies this once,
 * before it hands the profile to a view.
 */
#include "platform/web/engine/profilepolicy.h"

#include "platform/web/pagepolicy.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace {
class TPageRequestInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        // TContentPage lets typed navigations through unchecked, but their network requests are
        // still tested here. A request that passes is left untouched.
        if (!IsPageResource(info.requestUrl())) info.block(true);
    }
};

// A javascript: link would replace the page with what its script returns, past every navigation
// check; the click on it is cancelled before the page sees it. Runs in the program's own world.
const char* KLinkGuardScript = R"((function(){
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

void ApplyPagePolicy(QWebEngineProfile* profile) {
    // The profile does not take ownership of an interceptor; as its child, the filter is deleted
    // with it.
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
    // Pages keep nothing between visits.
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    // Otherwise a clicked link such as mailto: could be handed to another program on the desktop.
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    QWebEngineScript guard;
    guard.setName(QStringLiteral("kestrova-link-guard"));
    // Listeners on the window run in the order they were added, so the guard must be in place
    // before the page's scripts.
    guard.setInjectionPoint(QWebEngineScript::DocumentCreation);
    guard.setWorldId(QWebEngineScript::ApplicationWorld);
    // A click inside a frame does not reach the parent's window.
    guard.setRunsOnSubFrames(true);
    // The raw literal keeps its backslashes for the script's own patterns: an href of
    // "java\tscript:x" with a real tab is tested as "javascript:x".
    guard.setSourceCode(QString::fromLatin1(KLinkGuardScript));
    profile->scripts()->insert(guard);
}
