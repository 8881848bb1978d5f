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

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
};
