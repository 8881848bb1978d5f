#pragma once
// The embedded web browser the text pages are shown in. The engine behind it (weblayer.h) is heavy,
// so it is opened and started in the background once the program is on screen (StartWebEngine), or
// at the first page when that has not happened; until then Busy is false, Stop does nothing and the
// document is blank. Pages are read in an off-the-record profile: nothing reaches the disk.
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>

class TWebBrowser;
class TWebView;

// The top-level document of a browser, as far as the program uses it.
class TWebDocument {
public:
    explicit TWebDocument(TWebBrowser* browser) : FBrowser(browser) {}
    // Puts the page background: value = red + green * 256 + blue * 65536 (low 24 bits).
    void SetbgColor(qint32 value);

private:
    TWebBrowser* FBrowser;
};

class TWebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit TWebBrowser(QWidget* parent = nullptr);
    ~TWebBrowser() override;

    // True from a Navigate until its document, frames included, has finished loading or was stopped.
    bool Busy() const { return FBusy; }
    // Ends any loading at once; the stopped document raises no completion.
    void Stop();
    // Starts loading and returns at once. A plain local path is accepted.
    void Navigate(const QString& url);
    TWebDocument* Document() { return &FDocument; }

    // The engine's view widget, once made (tests grab it).
    QWidget* View() const;
    QUrl LocationURL() const { return FTarget; }
    // Runs a script in the page (tests read pages through it); nothing without a view.
    void RunJavaScript(const QString& script, std::function<void(const QVariant&)> result);

    // Makes the view of every browser that exists, with a blank page that reports nothing.
    static void CreateAllViews();
    // Draws `page` once, at the size of the largest browser's pane, in a view of its own in a window
    // that is never put on the screen, gone after KOutOfSightMs. A view that was never shown has
    // drawn nothing: the page process has then drawn the pages' text (their fonts at their sizes,
    // the characters they share), which the first page shown would otherwise wait for. The
    // browsers' own views are left as they are. Nothing without an engine or a page. With an `owner`
    // (a window that is on the screen already), the window goes with it.
    static void DrawOutOfSight(const QString& page, QWidget* owner = nullptr);
    static constexpr int KOutOfSightMs = 3000;

    // When a navigation is complete. Three sources report on it, each tagged with the navigation
    // (a stopped or replaced one's reports are dropped first):
    //   FrameLoaded / PageLoaded   a document's own load event, through the console (a frame, the page)
    //   LoadFailed / LoadFinished  the engine's finished load (an error page runs no script of ours)
    //   Fallback                   the delay after LoadFinished, for a page whose own report was lost
    // and they act as this table says:
    //   event          while loading                             once complete or stopped
    //   FrameLoaded    OnDocumentComplete(frame)                 the same
    //   PageLoaded     OnDocumentComplete(page), complete        ignored
    //   a later page   OnDocumentComplete(page), complete        the same (a page reached inside)
    //   LoadFailed     OnDocumentComplete(target), complete      ignored
    //   LoadFinished   the fallback delay starts                 ignored
    //   Fallback       OnDocumentComplete(target), complete      ignored
    enum class TPageEvent { FrameLoaded, PageLoaded, LoadFailed, LoadFinished, Fallback };
    void PageEvent(TPageEvent event, int navigation, const QUrl& url);
    // The navigation the reports now count for.
    int Navigation() const { return FGeneration; }
    // The fallback delay, 500 ms unless a test shortens or lengthens it.
    static void SetFallbackDelay(int milliseconds);

Q_SIGNALS:
    // Raised once for each completed document: every frame, then the page itself.
    void OnDocumentComplete(TWebBrowser* sender, const QUrl& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TWebDocument;
    // Keeps the page's own focus widget right behind the browser in its window's tab order.
    void PlaceViewInTabOrder();
    bool EnsureView();

    TWebView* FView = nullptr;
    bool FTabPlaced = false;
    TWebDocument FDocument{this};
    QUrl FTarget;
    bool FBusy = false;
    int FGeneration = 0;
    int FPagesReported = 0;
};
