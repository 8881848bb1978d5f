#pragma once
// The web engine's loader: the engine is a module of its own (weblayer.h), prepared for before the
// application object exists, opened on a thread of its own and started only when it is first needed.

#include <QString>
#include <functional>

class QWidget;
class TWebLayer;

// What the engine needs before the application object exists: no shader cache written, the pages'
// content offered to assistive tools, and its sandbox off only when the process runs as root, where
// Chromium refuses to start with it on.
void PrepareWebEngine();

// What the engine needs of the environment once the application object exists and before the
// program starts any thread of its own: the switches it reads when it starts, and on X its drawing
// without OpenGL. A variable added to the environment while other threads read it can be pulled
// from under them, so the engine's later start only reads these.
void PrepareWebEngineForDisplay();

// The root half of it alone: called again before the engine first starts, so that a program that
// did not prepare the engine (a test, a tool) still gets a working one when run as root.
void DisableWebEngineSandboxForRoot();

// The engine library's layer, opened at the first call with the engine's switches set (every page in
// one page process); null when the library cannot be opened (the browsers then stay blank).
TWebLayer* WebLayer();
// True once the engine library has been opened.
bool WebLayerLoaded();

// Starts the engine in the background: the module opened on a thread, then on the main thread its
// profile and page process, and `started` run (the warm-up makes every web browser's view there), so
// the first page costs what any later page does. Returns at once when it has run before. With a
// `stage` (the window the screens are shown in), the engine's drawing is readied in it too, out of
// sight, on `page` (a local file like the ones the browsers will show).
void StartWebEngine(QWidget* stage = nullptr, const QString& page = {}, std::function<void()> started = {});
bool WebEngineStarted();
// While `busy` says so (15 s at most), the engine's start in the background waits once its module
// is open: its work on the main thread would take the frames of whatever runs then.
void HoldWebEngineStartWhile(std::function<bool()> busy);
