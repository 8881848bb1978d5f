#pragma once
// The embedded web browser the text pages are shown in. The engine behind it (weblayer.h) is heavy,
// so it is opened and started in the background once the program is on screen (WarmUpWebEngine), or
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
    static void WarmUpAll();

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
    void FrameLoaded(int generation, bool top, const QUrl& url);
    void PageLoadFinished(bool ok);

    TWebView* FView = nullptr;
    bool FTabPlaced = false;
    TWebDocument FDocument{this};
    QUrl FTarget;
    bool FBusy = false;
    int FGeneration = 0;
    bool FTopCompleted = false;
};
