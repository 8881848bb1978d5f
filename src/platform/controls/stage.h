#pragma once
// The stage: the program's one top-level window. Forms are shown inside it, so a window manager or
// compositor sees a single application window for the whole run, and no form ever has to place a
// top-level window itself (a Wayland client cannot). Message boxes stay windows of their own,
// transient for the stage.
class QString;
class QWidget;

// Makes `window` the stage (nullptr: none). Forms shown modally from now on are shown inside it; a
// close request from the window system goes to the form on show. Forms still inside the old stage
// are taken out of it first, so they outlive it.
void SetStage(QWidget* window);
QWidget* Stage();

// Shows the stage filling the work area: maximised where a window manager or compositor manages
// it, on its own geometry (kept up to date) on a bare X server.
void ShowStageFilled(QWidget* window);

// A window manager or compositor places and sizes top-level windows.
bool WindowsManaged();

// The name an EWMH window manager gives itself on X, or nothing.
QString X11WindowManagerName();

// Makes the stage the active window again (after a box of its own has closed).
void ActivateStage();
