#include "platform/web/webbrowser.h"

#include "platform/web/contentpage.h"
#include "platform/web/pagepolicy.h"
#include "platform/web/rendererwatchdog.h"
#include "platform/web/webengine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPalette>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
// Each document (the page and every frame) reports its load event through the console, tagged with
// the navigation it belongs to, so that a stopped page's late reports are ignored.
const char* CompletionTag = "kestrova-document-complete:";

QString CompletionScript() {
    return QStringLiteral("(function(){"
                          "  var report = function(){"
                          "    console.log('%1' + (window.__kestrovaGeneration || 0) + ':' + (window === "
                          "window.top ? 1 : 0) + ':' + location.href);"
                          "  };"
                          "  if (document.readyState === 'complete') report(); else "
                          "window.addEventListener('load', report);"
                          "})();")
        .arg(QLatin1String(CompletionTag));
}
} // namespace

class TWebBrowserPage : public TContentPage {
public:
    TWebBrowserPage(QWebEngineProfile* profile, TWebBrowser* owner)
        : TContentPage(profile, owner), FOwner(owner) {}

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        if (!message.startsWith(QLatin1String(CompletionTag))) return;
        const QString rest = message.mid(int(qstrlen(CompletionTag)));
        const QStringList parts = rest.split(u':');
        if (parts.size() < 3) return;
        const int generation = parts[0].toInt();
        const bool top = parts[1] == u"1";
        const QUrl url(rest.section(u':', 2));
        FOwner->FrameLoaded(generation, url, top);
    }

private:
    TWebBrowser* FOwner;
};

QWebEngineProfile* TWebBrowser::Profile() {
    static QWebEngineProfile* profile = [] {
        // The engine reads its sandbox switch when it starts, which is here.
        DisableWebEngineSandboxForRoot();
        PreparePageIsolation();
        // No storage name: off the record, nothing persisted.
        auto* p = new QWebEngineProfile(QCoreApplication::instance());
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        p->setSpellCheckEnabled(false);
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

TWebBrowser::TWebBrowser(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Until a page is loaded the browser shows an empty white page, not the window behind it.
    QPalette blank = palette();
    blank.setColor(QPalette::Window, Qt::white);
    setPalette(blank);
    setAutoFillBackground(true);
    // The browser takes its place in the tab order of its window; the page gets the focus it is given.
    setFocusPolicy(Qt::StrongFocus);
}

TWebBrowser::~TWebBrowser() {
    // The page must go before the profile it was made with.
    delete FView;
}

void TWebBrowser::EnsureView() {
    if (FView) return;
    FView = new QWebEngineView(this);
    FPage = new TWebBrowserPage(Profile(), this);
    FView->setPage(FPage);
    FView->setContextMenuPolicy(Qt::NoContextMenu);
    FView->setFocusPolicy(Qt::StrongFocus);
    layout()->addWidget(FView);
    // The page's focus widget comes later, and a new widget joins the end of its window's tab order.
    FView->installEventFilter(this);
    TContentPage::GuardView(FView);
    FWatchdog = new TRendererWatchdog(FPage);
    connect(FPage, &QWebEnginePage::loadFinished, this, &TWebBrowser::PageLoadFinished);
    // A renderer that was ended or died ends its page's load like a file that cannot be opened.
    connect(FWatchdog, &TRendererWatchdog::RendererEnded, this, [this] { PageLoadFinished(false); });
}

void TWebBrowser::PlaceViewInTabOrder() {
    QWidget* page = FView ? FView->focusProxy() : nullptr;
    // When a renderer ends, the engine replaces the page's widget: only a present one is placed.
    if (!page || !FView->children().contains(page)) return;
    if (nextInFocusChain() != FView) QWidget::setTabOrder(this, FView);
    if (FView->nextInFocusChain() != page) QWidget::setTabOrder(FView, page);
    // Tab and Shift+Tab then pass through the page as through one control.
    setFocusProxy(FView);
    FTabPlaced = true;
}

bool TWebBrowser::eventFilter(QObject* watched, QEvent* event) {
    // Placed once: the widget the engine puts in place of a dead renderer's is left where it goes
    // (reordering the chain then met a widget already destroyed).
    if (watched == FView && event->type() == QEvent::ChildAdded && !FTabPlaced)
        QTimer::singleShot(0, this, [this] { PlaceViewInTabOrder(); });
    return QWidget::eventFilter(watched, event);
}

void TWebBrowser::Navigate(const QString& url) {
    EnsureView();
    QUrl target;
    if (url.startsWith(u'/') || QFileInfo(url).isAbsolute())
        target = QUrl::fromLocalFile(url);
    else
        target = QUrl::fromUserInput(url);
    ++FGeneration;
    FTarget = target;
    FBusy = true;
    FTopCompleted = false;
    // The injected reporter reads the generation from the window; set it for each new document.
    const QString tagScript = QStringLiteral("window.__kestrovaGeneration = %1;").arg(FGeneration);
    QWebEngineScript tag;
    tag.setName(QStringLiteral("kestrova-generation"));
    tag.setInjectionPoint(QWebEngineScript::DocumentCreation);
    tag.setWorldId(QWebEngineScript::ApplicationWorld);
    tag.setRunsOnSubFrames(true);
    tag.setSourceCode(tagScript);
    for (const QWebEngineScript& old : FPage->scripts().find(QStringLiteral("kestrova-generation")))
        FPage->scripts().remove(old);
    FPage->scripts().insert(tag);
    FWatchdog->BeforeLoad([this, target] { FPage->load(target); });
}

void TWebBrowser::Stop() {
    if (!FView || !FBusy) return;
    ++FGeneration; // late reports of the stopped document are ignored
    FBusy = false;
    FWatchdog->CancelPendingLoad();
    FPage->triggerAction(QWebEnginePage::Stop);
}

void TWebBrowser::FrameLoaded(int generation, const QUrl& url, bool top) {
    if (generation != FGeneration) return;
    if (top) {
        if (FTopCompleted) return;
        FTopCompleted = true;
        FBusy = false;
    }
    Q_EMIT OnDocumentComplete(this, url);
}

void TWebBrowser::PageLoadFinished(bool ok) {
    if (!FBusy || FWatchdog->LoadPending()) return;
    // A document that could not be opened shows the engine's error page, which runs no script of
    // ours: the load ends here.
    if (!ok) {
        FBusy = false;
        if (!FTopCompleted) {
            FTopCompleted = true;
            Q_EMIT OnDocumentComplete(this, FTarget);
        }
        return;
    }
    // The page's own report normally arrives around now. On a slow run its document may have been
    // created before the navigation's tag reached it, and the report would be dropped as stale: the
    // finished load then completes the page itself, a moment later, so the usual order (frames, then
    // the page) is kept when the report does come.
    const int generation = FGeneration;
    QTimer::singleShot(500, this, [this, generation] {
        if (generation != FGeneration || FTopCompleted) return;
        FTopCompleted = true;
        FBusy = false;
        Q_EMIT OnDocumentComplete(this, FTarget);
    });
}

void TWebDocument::SetbgColor(qint32 value) {
    if (!FBrowser->FPage) return;
    const quint32 v = quint32(value);
    const QString colour = QStringLiteral("#%1%2%3")
                               .arg(v & 0xFF, 2, 16, QLatin1Char('0'))
                               .arg((v >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                               .arg((v >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
    FBrowser->FPage->runJavaScript(
        QStringLiteral("if (document.body || document.documentElement) document.bgColor = '%1';").arg(colour),
        QWebEngineScript::ApplicationWorld);
}
