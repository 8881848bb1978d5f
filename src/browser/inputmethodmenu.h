#pragma once
// The drug-name box's input-method menu: one item per installed input method, in the list's order.
#include "platform/controls/popupmenu.h"

#include <QStringList>

// A menu owned by `owner` whose items, also owned by `owner`, are captioned with the names; it
// unrolls top to bottom. An item's name is StripHotkey of its text.
TPopupMenu* NewInputMethodMenu(QWidget* owner, const QStringList& names);
