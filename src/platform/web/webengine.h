#pragma once
// The embedded web engine: prepared before the application object exists, opened (the engine
// library, see weblayer.h) and started only when it is first needed.

#include <QString>
#include <functional>

class QWidget;
class TWebLayer;

// What the engine needs before the application object exists: no shader cache written, and its
// sandbox off only when the process runs as root, where Chromium refuses to start with it on.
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
// one page process); null when the library cannot be opened (the
// browsers then stay blank).
TWebLayer* WebLayer();
// True once the engine library has been opened.
bool WebLayerLoaded();

// Starts the engine in the background: its profile and a view with a blank page in every web
// browser that exists, so the first page costs what any later page does. Returns at once when it
// has run before. With a `stage` (the window the screens are shown in), the engine's drawing is
// readied in it too, out of sight, on `page` (a local file like the ones the browsers will show).
void WarmUpWebEngine(QWidget* stage = nullptr, const QString& page = {});
bool WebEngineWarm();
// While `busy` says so (15 s at most), the engine's start in the background waits once its library
// is open: its work on the main thread would take the frames of whatever runs then.
void HoldWebEngineStartWhile(std::function<bool()> busy);
