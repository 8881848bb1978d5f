#pragma once
// The message boxes on the screen. Every box of the program is asked for through
// platform/errors/boxes.h, so tests can record them instead of waiting for a click; a program that
// links the controls shows them here: a dialog of its own, transient for the stage.
#include "platform/errors/boxes.h"

// Makes the boxes asked for from now on appear on the screen (unless a handler is installed). Every
// program linking the controls does so as it starts (messageboxpresenter.cpp).
void InstallMessageBoxes();

// Where a box is shown: a window of its own, or drawn inside the stage (see messagebox.cpp for
// the window system that needs it). Auto decides by the window system; tests choose.
enum class TBoxPlace { Auto, Window, Stage };
void SetBoxPlace(TBoxPlace place);
