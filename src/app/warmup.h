#pragma once
// The warm-up: the web engine starts in the background once the intro has put its first frame on the
// screen: never before, so start-up to that frame carries none of it, and early enough that the
// reader's first text page costs what any later page does. Its steps, in order (docs/web.md):
//   1. the intro's first frame is on the screen (or the intro showed none and has closed);
//   2. no transition of any screen is running (its work on the main thread would take their frames),
//      or KWaitLimitMs of them have gone by;
//   3. the engine's module is opened on a thread of its own (webloader.h), and meanwhile the browser
//      window readies what the first drug shown waits for (PrepareBrowser);
//   4. on the main thread, once the module is open and no transition is running again: the engine's
//      profile and page process, its drawing readied out of sight in Stage on Page, then every web
//      browser's view on a blank page, and Page drawn once in a window never put on the screen, at
//      the size of a browser's pane (the pages' text drawn before the first page is shown).
#include <QString>
#include <functional>

class QWidget;

// What the warm-up is handed by the program.
struct TWarmUp {
    // The window the screens are shown in; the engine's drawing is readied in it (none: not readied).
    QWidget* Stage = nullptr;
    // A page like the ones the reader will open (one of the disc's annotation pages), or none.
    QString Page;
    // Run once, as the engine's module starts opening.
    std::function<void()> PrepareBrowser;
};

// Watches `intro`'s transition pictures; once the first frame of a running transition is on the
// screen, the warm-up runs.
void WarmUpAfterFirstFrame(QWidget* intro, TWarmUp warmUp);
// The same without waiting for a frame (an intro that showed none).
void WarmUpNow(TWarmUp warmUp);

// The page for TWarmUp::Page on the disc in `appDir`: the last of its annotation pages by name, else
// its fallback annotation page, when it has one.
QString WarmUpPage(const QString& appDir);
