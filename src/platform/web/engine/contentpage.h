#pragma once
// A page that shows content and is no browser: it moves only to page files inside the page folder,
// keeps no history, stays at 100 % zoom, opens no dialog, window or file chooser and is granted no
// permission. The program's own loads go anywhere it sends them.
#include <QWebEnginePage>

class QWebEngineView;

class TContentPage : public QWebEnginePage {
    Q_OBJECT
public:
    TContentPage(QWebEngineProfile* profile, QObject* parent);

    // Keeps the reader's zoom gestures and history buttons away from the view's page.
    static void GuardView(QWebEngineView* view);
    // A page out of sight is silent, and frozen (no script, timer or worker runs, no media plays)
    // once it is heard or BusyWhileHidden; it takes up where it was when shown again.
    // The view's page must be set first.
    static void PauseWhileHidden(QWebEngineView* view);
    // The renderer of a hidden view's page is using a processor: the page is frozen.
    static void BusyWhileHidden(QWebEngineView* view);
    // Made active for a load or a stop, which a frozen page would never finish; frozen again after
    // the load while still hidden.
    void Wake();
    // From Wake to the end of the load.
    bool LoadAsked() const { return FLoadAsked; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    bool FLoadAsked = false;
};
