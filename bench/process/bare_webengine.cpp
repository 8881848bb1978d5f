// The floor for the program's memory: a bare Qt WebEngine window, full-screen, showing one page
// (the page given on the command line), off the record like the program's own browsers.
#include <QApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "platform/web/webloader.h"

int main(int argc, char** argv) {
    PrepareWebEngine();
    QApplication app(argc, argv);
    auto* profile = new QWebEngineProfile(&app);
    QWebEngineView view;
    view.setPage(new QWebEnginePage(profile, &view));
    view.resize(800, 600);
    view.showFullScreen();
    if (argc > 1) view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    return app.exec();
}
