// Compiled into every program that links the controls (an interface source of the library), so the
// boxes such a program asks for are on the screen from its start, whatever else it uses of them.
#include "platform/controls/messagebox.h"

namespace {
const bool GMessageBoxesInstalled = (InstallMessageBoxes(), true);
} // namespace
