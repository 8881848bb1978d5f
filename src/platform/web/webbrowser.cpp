#include "platform/web/webbrowser.h"

#include "platform/web/weblayer.h"
#include "platform/web/webloader.h"

#include <QEvent>
#include <QFileInfo>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Every browser that exists, for the warm-up.
QList<TWebBrowser*>& Browsers() {
    static QList<TWebBrowser*> browsers;
    return browsers;
}
} // namespace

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
    Browsers().append(this);
}

TWebBrowser::~TWebBrowser() {
    Browsers().removeOne(this);
    delete FView;
}

void TWebBrowser::CreateAllViews() {
    for (TWebBrowser* b : Browsers()) {
        if (b->FView || !b->EnsureView()) continue;
        b->FView->Load(QUrl(QStringLiteral("about:blank")), KBlankPageGeneration);
    }
}

void TWebBrowser::DrawOutOfSight(const QString& page, QWidget* owner) {
    if (page.isEmpty()) return;
    // The size each browser has once its pane is laid out (a hidden pane has not been yet).
    QSize size;
    for (const TWebBrowser* b : Browsers()) {
        const QWidget* pane = b->parentWidget();
        size = size.expandedTo(pane && pane->layout() ? pane->contentsRect().size() : b->size());
    }
    TWebLayer* layer = size.isEmpty() ? nullptr : WebLayer();
    if (!layer) return;
    // A window of its own; owned by `owner`, a window gone before the end takes it along, so its page
    // never outlives the engine's profile.
    auto* window = new QWidget(owner, Qt::Tool | Qt::FramelessWindowHint);
    window->setObjectName(QStringLiteral("WebPageOutOfSight"));
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TransparentForMouseEvents);
    window->resize(size);
    TWebView* view = layer->CreateView(window, {});
    view->Widget()->setGeometry(QRect(QPoint(0, 0), size));
    view->Widget()->setFocusPolicy(Qt::NoFocus);
    window->show();
    view->Load(QUrl::fromLocalFile(page), KBlankPageGeneration);
    QTimer::singleShot(KOutOfSightMs, window, [window, view] {
        delete view;
        window->deleteLater();
    });
}

bool TWebBrowser::EnsureView() {
    if (FView) return true;
    TWebLayer* layer = WebLayer();
    if (!layer) return false;
    QPointer<TWebBrowser> self(this);
    TWebViewEvents events;
    events.FrameLoaded = [self](int generation, bool top, const QUrl& url) {
        if (self) self->PageEvent(top ? TPageEvent::PageLoaded : TPageEvent::FrameLoaded, generation, url);
    };
    events.LoadFinished = [self](bool ok) {
        if (self)
            self->PageEvent(ok ? TPageEvent::LoadFinished : TPageEvent::LoadFailed, self->FGeneration,
                            self->FTarget);
    };
    FView = layer->CreateView(this, std::move(events));
    QWidget* view = FView->Widget();
    view->setFocusPolicy(Qt::StrongFocus);
    layout()->addWidget(view);
    // The page's focus widget comes later, and a new widget joins the end of its window's tab order.
    view->installEventFilter(this);
    return true;
}

void TWebBrowser::PlaceViewInTabOrder() {
    QWidget* view = View();
    QWidget* page = view ? view->focusProxy() : nullptr;
    // When a renderer ends, the engine replaces the page's widget: only a present one is placed.
    if (!page || !view->children().contains(page)) return;
    if (nextInFocusChain() != view) QWidget::setTabOrder(this, view);
    if (view->nextInFocusChain() != page) QWidget::setTabOrder(view, page);
    // Tab and Shift+Tab then pass through the page as through one control.
    setFocusProxy(view);
    FTabPlaced = true;
}

bool TWebBrowser::eventFilter(QObject* watched, QEvent* event) {
    // Placed once: the widget the engine puts in place of a dead renderer's is left where it goes
    // (reordering the chain then met a widget already destroyed).
    if (watched == View() && event->type() == QEvent::ChildAdded && !FTabPlaced)
        QTimer::singleShot(0, this, [this] { PlaceViewInTabOrder(); });
    return QWidget::eventFilter(watched, event);
}

QWidget* TWebBrowser::View() const {
    return FView ? FView->Widget() : nullptr;
}

void TWebBrowser::RunJavaScript(const QString& script, std::function<void(const QVariant&)> result) {
    if (FView) FView->RunJavaScript(script, std::move(result));
}

void TWebBrowser::Navigate(const QString& url) {
    QUrl target;
    if (url.startsWith(u'/') || QFileInfo(url).isAbsolute())
        target = QUrl::fromLocalFile(url);
    else
        target = QUrl::fromUserInput(url);
    ++FGeneration;
    FPagesReported = 0;
    FTarget = target;
    if (!EnsureView()) return; // no engine: the browser stays blank
    FBusy = true;
    FView->Load(target, FGeneration);
}

void TWebBrowser::Stop() {
    if (!FView || !FBusy) return;
    ++FGeneration; // late reports of the stopped document are ignored
    FBusy = false;
    FView->Stop();
}

namespace {
int GFallbackDelayMs = 500;
}

void TWebBrowser::SetFallbackDelay(int milliseconds) {
    GFallbackDelayMs = milliseconds;
}

void TWebBrowser::PageEvent(TPageEvent event, int navigation, const QUrl& url) {
    if (navigation != FGeneration) return;
    if (event == TPageEvent::FrameLoaded) {
        Q_EMIT OnDocumentComplete(this, url);
        return;
    }
    // The navigation's own page reports once; every later page of it is one the reader reached
    // inside it (a link, a form, a page that moves on by itself), complete in its turn.
    if (event == TPageEvent::PageLoaded && ++FPagesReported > 1) {
        if (FBusy) FBusy = false;
        Q_EMIT OnDocumentComplete(this, url);
        return;
    }
    if (!FBusy) return;
    if (event == TPageEvent::LoadFinished) {
        // The page's own report normally arrives around now. On a slow run its document may have
        // been created before the navigation's tag reached it, and the report would be dropped as
        // stale: the finished load then completes the page itself, a moment later, so the usual
        // order (frames, then the page) is kept when the report does come.
        QTimer::singleShot(GFallbackDelayMs, this,
                           [this, navigation] { PageEvent(TPageEvent::Fallback, navigation, FTarget); });
        return;
    }
    FBusy = false;
    Q_EMIT OnDocumentComplete(this, event == TPageEvent::PageLoaded ? url : FTarget);
}

void TWebDocument::SetbgColor(qint32 value) {
    if (!FBrowser->FView) return;
    const quint32 v = quint32(value);
    const QString colour = QStringLiteral("#%1%2%3")
                               .arg(v & 0xFF, 2, 16, QLatin1Char('0'))
                               .arg((v >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                               .arg((v >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
    FBrowser->FView->SetBackground(colour);
}
