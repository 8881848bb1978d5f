#pragma once
// The web engine starts in the background once the intro has put its first frame on the screen:
// never before, so start-up to that frame carries none of it, and early enough that the reader's
// first text page costs what any later page does.
class QWidget;

// Watches `intro`'s transition pictures; once the first frame of a running transition is on the
// screen, the engine starts, its drawing readied out of sight in `stage` on the disc's fallback
// page: as soon as no transition of any screen is running (its work on the main thread would
// take their frames), the intro's first reveals come first.
void WarmUpAfterFirstFrame(QWidget* intro, QWidget* stage = nullptr);
// The same without waiting for a frame (an intro that showed none).
void WarmUpNow(QWidget* stage);
