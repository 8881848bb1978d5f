#pragma once
// The web engine starts in the background once the intro has put its first frame on the screen:
// never before, so start-up to that frame carries none of it, and early enough that the reader's
// first text page costs what any later page does.
class QWidget;

// Watches `intro`'s transition pictures; the first frame of a running transition that is on the
// screen starts the engine, right after it has been shown, its drawing readied out of sight in
// `stage` on the disc's fallback page.
void WarmUpAfterFirstFrame(QWidget* intro, QWidget* stage = nullptr);
// The same at once (an intro that showed no frame).
void WarmUpNow(QWidget* stage);
