#pragma once
// What the program asks of the web engine, as the engine library (engine/, built as a module of its
// own) offers it. The program itself does not link the engine: the library is opened the first time
// the engine is needed, so start-up and the memory before the first page carry none of it.
//
// Header only, and nothing but Qt's own types cross it, so the library needs nothing of the program.
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWidget;

// The tag of the blank page a view is readied with (the warm-up): no browser's navigation ever has
// it, and it reports nothing.
constexpr int KBlankPageGeneration = -1;

// What one view reports back to its browser.
struct TWebViewEvents {
    // A document (the page or one of its frames) has finished loading; `generation` is the one its
    // navigation was tagged with, `top` tells the page from a frame.
    std::function<void(int generation, bool top, const QUrl& url)> FrameLoaded;
    // The page's load has ended, successfully or not.
    std::function<void(bool ok)> LoadFinished;
};

// One browser's view of the engine: a widget with one page in it.
class TWebView {
public:
    virtual ~TWebView() = default;
    virtual QWidget* Widget() = 0;
    // Starts loading `url`; the documents it creates report `generation`.
    virtual void Load(const QUrl& url, int generation) = 0;
    virtual void Stop() = 0;
    // Puts the page background, a colour in "#rrggbb".
    virtual void SetBackground(const QString& colour) = 0;
    // Runs a script in the program's own world of the page; the result comes later (tests read pages
    // through it).
    virtual void RunJavaScript(const QString& script, std::function<void(const QVariant&)> result) = 0;
};

class TWebLayer {
public:
    virtual ~TWebLayer() = default;
    // Starts the engine: its profile and a page process, so the first page costs what any page does.
    // With a `stage`, a view too small to see is shown in it, below everything on it, for a moment,
    // with `page` (or a blank page) in it: the engine's drawing, and what pages like it need, are made
    // ready as well, which a view that has never been shown has not.
    virtual void Start(QWidget* stage, const QUrl& page) = 0;
    // The folder the pages may come from (pagepolicy.h), as the program has it when it opens the layer.
    virtual void SetPageFolder(const QString& folder) = 0;
    // A view with its page, a child of `parent`.
    virtual TWebView* CreateView(QWidget* parent, TWebViewEvents events) = 0;
};

// The one entry the library exports: its layer, made at the first call.
#define KESTROVA_WEB_LAYER_ENTRY "KestrovaWebLayer"
extern "C" {
using TWebLayerEntry = TWebLayer* (*)();
}
