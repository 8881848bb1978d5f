// The web layer over Qt WebEngine: built as a module of its own and opened by the program when the
// engine is first needed (see weblayer.h).
#include "platform/web/engine/contentpage.h"
#include "platform/web/engine/profilepolicy.h"
#include "platform/web/engine/rendererwatchdog.h"
#include "platform/web/pagepolicy.h"
#include "platform/web/weblayer.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
// Each document (the page and every frame) reports its load event through the console, tagged with
// the navigation it belongs to, so that a stopped page's late reports are ignored.
const char* KCompletionTag = "kestrova-document-complete:";

QString CompletionScript() {
    return QStringLiteral("(function(){"
                          "  var report = function(){"
                          "    console.log('%1' + (window.__kestrovaGeneration || 0) + ':' + (window === "
                          "window.top ? 1 : 0) + ':' + location.href);"
                          "  };"
                          "  if (document.readyState === 'complete') report(); else "
                          "window.addEventListener('load', report);"
                          "})();")
        .arg(QLatin1String(KCompletionTag));
}

// Where the profile keeps nothing: a folder that cannot exist.
const QString KNoStorage = QStringLiteral("/dev/null/kestrova");

// The profile every browser of the program shares: off the record, GBK as the default encoding.
QWebEngineProfile* Profile() {
    static QWebEngineProfile* profile = [] {
        PreparePageIsolation();
        // No storage name: off the record, nothing persisted.
        auto* p = new QWebEngineProfile(QCoreApplication::instance());
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        p->setSpellCheckEnabled(false);
        // Off the record the engine still keeps some stores in files (Web SQL databases, held open
        // after unlinking) under the profile's folder, which is the home folder's unless told
        // otherwise. A folder below a device can never be made: every such store fails to open, and
        // nothing is written anywhere.
        p->setPersistentStoragePath(KNoStorage);
        p->setCachePath(KNoStorage);
        p->setDownloadPath(KNoStorage);
        // A download (a link with the download attribute, a file the engine cannot show) goes
        // nowhere.
        QObject::connect(p, &QWebEngineProfile::downloadRequested, p,
                         [](QWebEngineDownloadRequest* download) { download->cancel(); });
        QWebEngineSettings* s = p->settings();
        s->setDefaultTextEncoding(QStringLiteral("GBK"));
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
        QWebEngineScript script;
        script.setName(QStringLiteral("kestrova-completion"));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        script.setRunsOnSubFrames(true);
        script.setSourceCode(CompletionScript());
        p->scripts()->insert(script);
        ApplyPagePolicy(p);
        return p;
    }();
    return profile;
}

class TWebBrowserPage : public TContentPage {
public:
    TWebBrowserPage(QWebEngineProfile* profile, QObject* parent, const TWebViewEvents* events)
        : TContentPage(profile, parent), FEvents(events) {}

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        if (!message.startsWith(QLatin1String(KCompletionTag))) return;
        const QString rest = message.mid(int(qstrlen(KCompletionTag)));
        const QStringList parts = rest.split(u':');
        if (parts.size() < 3) return;
        bool numeric = false;
        const int generation = parts[0].toInt(&numeric);
        // Navigations are tagged from 1 on: 0 is a document the tag did not reach (the warm-up's
        // blank page among them), negative the warm-up's own.
        if (!numeric || generation <= 0) return;
        const bool top = parts[1] == u"1";
        const QUrl url(rest.section(u':', 2));
        if (FEvents->FrameLoaded) FEvents->FrameLoaded(generation, top, url);
    }

private:
    const TWebViewEvents* FEvents;
};

// A view whose page is not told when the view is hidden (TContentPage::PauseWhileHidden tells it
// when it has to be frozen).
class TQuietHideView : public QWebEngineView {
public:
    using QWebEngineView::QWebEngineView;

protected:
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): QWebEngineView's own is what is left out
    void hideEvent(QHideEvent* event) override { QWidget::hideEvent(event); }
};

class TEngineView : public TWebView {
public:
    TEngineView(QWidget* parent, TWebViewEvents events) : FEvents(std::move(events)) {
        FView = new TQuietHideView(parent);
        FPage = new TWebBrowserPage(Profile(), FView, &FEvents);
        FView->setPage(FPage);
        FView->setContextMenuPolicy(Qt::NoContextMenu);
        TContentPage::GuardView(FView);
        TContentPage::PauseWhileHidden(FView);
        FWatchdog = new TRendererWatchdog(FPage);
        QObject::connect(FWatchdog, &TRendererWatchdog::BusyWhileHidden, FView,
                         [this] { TContentPage::BusyWhileHidden(FView); });
        // A renderer that was ended or died ends its page's load like a file that cannot be opened.
        QObject::connect(FWatchdog, &TRendererWatchdog::RendererEnded, FView, [this] {
            if (FEvents.LoadFinished) FEvents.LoadFinished(false);
        });
        // Shown again after its renderer ended out of sight: the same page, as the browser had it.
        QObject::connect(FWatchdog, &TRendererWatchdog::ReloadWanted, FView, [this] {
            if (FUrl.isEmpty()) return;
            FReloading = true;
            const QUrl url = FUrl;
            FWatchdog->BeforeLoad([this, url] {
                FPage->Wake();
                FPage->load(url);
            });
        });
        QObject::connect(FPage, &QWebEnginePage::loadFinished, FView, [this](bool ok) {
            // What the page reports while a load waits for its renderer is not about that load.
            if (FWatchdog->LoadPending()) return;
            // A page loaded again for itself: the browser asked for nothing, and its background is
            // put back.
            if (FReloading) {
                FReloading = false;
                if (!FBackground.isEmpty()) SetBackground(FBackground);
                return;
            }
            // The blank page a view was readied with ends here; the browser never asked for it. A line
            // of text laid out in it starts the page process's fonts (the pages are Chinese), which
            // the first page would otherwise wait for. The pages' own families (Song, Kai) are
            // looked up and laid out too, unseen, and a page colour is set and taken back.
            if (FBlankPage) {
                FBlankPage = false;
                FPage->runJavaScript(
                    QStringLiteral(
                        "if (document.body) { var p = document.createElement('p');"
                        " p.textContent = '\u4e2d\u836f\u6750 Latin 0123';"
                        " document.body.appendChild(p); p.offsetHeight;"
                        " var h = document.createElement('div'); h.style.visibility = 'hidden';"
                        " h.style.position = 'absolute'; h.style.left = '-10000px';"
                        " ['\u5b8b\u4f53', '\u6977\u4f53_GB2312', '\u6977\u4f53', 'serif'].forEach("
                        "function (f) { var s = document.createElement('span');"
                        " s.style.fontFamily = '\"' + f + '\", serif';"
                        " s.textContent = '\u4eba\u53c2\u6587\u5b57\u6ce8\u91ca Radix 0123';"
                        " h.appendChild(s); });"
                        " document.body.appendChild(h); h.offsetHeight;"
                        " document.bgColor = '#f6eedc'; document.body.offsetHeight;"
                        " document.bgColor = ''; }"),
                    QWebEngineScript::ApplicationWorld);
                return;
            }
            if (FEvents.LoadFinished) FEvents.LoadFinished(ok);
        });
    }
    ~TEngineView() override { delete FView; }

    QWidget* Widget() override { return FView; }

    void Load(const QUrl& url, int generation) override {
        if (generation == KBlankPageGeneration) FBlankPage = true;
        FUrl = generation == KBlankPageGeneration ? QUrl() : url;
        FReloading = false;
        FBackground.clear();
        // The injected reporter reads the generation from the window; set it for each new document.
        QWebEngineScript tag;
        tag.setName(QStringLiteral("kestrova-generation"));
        tag.setInjectionPoint(QWebEngineScript::DocumentCreation);
        tag.setWorldId(QWebEngineScript::ApplicationWorld);
        tag.setRunsOnSubFrames(true);
        tag.setSourceCode(QStringLiteral("window.__kestrovaGeneration = %1;").arg(generation));
        for (const QWebEngineScript& old : FPage->scripts().find(QStringLiteral("kestrova-generation")))
            FPage->scripts().remove(old);
        FPage->scripts().insert(tag);
        FWatchdog->BeforeLoad([this, url] {
            FPage->Wake();
            FPage->load(url);
        });
    }

    void Stop() override {
        FWatchdog->CancelPendingLoad();
        FPage->Wake();
        FPage->triggerAction(QWebEnginePage::Stop);
    }

    void SetBackground(const QString& colour) override {
        FBackground = colour;
        FPage->runJavaScript(
            QStringLiteral("if (document.body || document.documentElement) document.bgColor = '%1';")
                .arg(colour),
            QWebEngineScript::ApplicationWorld);
    }

    void RunJavaScript(const QString& script, std::function<void(const QVariant&)> result) override {
        FPage->runJavaScript(script, QWebEngineScript::ApplicationWorld, result);
    }

private:
    TWebViewEvents FEvents;
    QWebEngineView* FView;
    TWebBrowserPage* FPage;
    TRendererWatchdog* FWatchdog;
    bool FBlankPage = false;
    QUrl FUrl;
    bool FReloading = false;
    QString FBackground;
};

class TEngineLayer : public TWebLayer {
public:
    void Start(QWidget* stage, const QUrl& page) override {
        Profile();
        if (!stage) return;
        auto* view = new TEngineView(stage, {});
        QWidget* w = view->Widget();
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setFocusPolicy(Qt::NoFocus);
        w->setGeometry(0, 0, 2, 2);
        w->lower();
        w->show();
        view->Load(page.isEmpty() ? QUrl(QStringLiteral("about:blank")) : page, KBlankPageGeneration);
        // Gone once its page has had time to be drawn.
        QTimer::singleShot(3000, w, [view] { delete view; });
    }
    void SetPageFolder(const QString& folder) override { ::SetPageFolder(folder); }
    TWebView* CreateView(QWidget* parent, TWebViewEvents events) override {
        return new TEngineView(parent, std::move(events));
    }
};
} // namespace

extern "C" Q_DECL_EXPORT TWebLayer* KestrovaWebLayer() {
    static TEngineLayer* layer = new TEngineLayer();
    return layer;
}
