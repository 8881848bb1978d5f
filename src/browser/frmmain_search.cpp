// The search pane (Latin name, stroke count, drug name) and the input-method menu of the drug-name box.
//
// Not built yet: the handlers do nothing and no menu is built.
#include "browser/frmmain.h"

QMenu* GInputMethodMenu = nullptr;

void TfrmMain::txtldKeyDown(TEdit*, int&, Qt::KeyboardModifiers) {}

void TfrmMain::txtbhKeyDown(TEdit*, int&, Qt::KeyboardModifiers) {}

void TfrmMain::txtymKeyDown(TEdit*, int&, Qt::KeyboardModifiers) {}

void TfrmMain::txtbhExit(TEdit*) {}

void TfrmMain::btnOKClick() {}

void TfrmMain::RunSearch() {}

void TfrmMain::BuildInputMethodMenu() {}

void TfrmMain::btnPopupMenuClick() {}

void TfrmMain::InputMethodItemClick(QAction*) {}
