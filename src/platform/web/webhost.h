#pragma once
// Windows that will hold web views.
class QWidget;

// A web view draws through the GPU path, and a window that first meets one while it is on screen is
// destroyed and made again on that path: a window manager sees it vanish and come back, and some
// place the new one elsewhere. Called before `window` is first shown, this puts it on that path
// from the start.
void PrepareWebViewHost(QWidget* window);
