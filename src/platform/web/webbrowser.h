#pragma once
// The embedded web browser the text pages are shown in, over Qt WebEngine.
//
// The engine is heavy (hundreds of milliseconds, a hundred megabytes and more), so the view is created
// the first time a page is navigated to; until then Busy is false, Stop does nothing and the document
// is blank. Pages are read in an off-the-record profile: nothing reaches the disk.
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QWebEngineView;
class QWebEnginePage;
class QWebEngineProfile;
class TWebBrowser;
class TRendererWatchdog;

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

    // The view, once created (tests grab it).
    QWebEngineView* View() const { return FView; }
    QUrl LocationURL() const { return FTarget; }

    // The profile every browser of the program shares: off the record, GBK as the default encoding.
    static QWebEngineProfile* Profile();

Q_SIGNALS:
    // Raised once for each completed document: every frame, then the page itself.
    void OnDocumentComplete(TWebBrowser* sender, const QUrl& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TWebDocument;
    // Keeps the page's own focus widget right behind the browser in its window's tab order.
    void PlaceViewInTabOrder();
    friend class TWebBrowserPage;
    void EnsureView();
    void FrameLoaded(int generation, const QUrl& url, bool top);
    void PageLoadFinished(bool ok);

    QWebEngineView* FView = nullptr;
    QWebEnginePage* FPage = nullptr;
    TRendererWatchdog* FWatchdog = nullptr;
    bool FTabPlaced = false;
    TWebDocument FDocument{this};
    QUrl FTarget;
    bool FBusy = false;
    int FGeneration = 0;
    bool FTopCompleted = false;
};
