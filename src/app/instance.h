#pragma once
// One program per user and display. The first start claims the display (a lock file and a local
// socket in XDG_RUNTIME_DIR, named after WAYLAND_DISPLAY, or DISPLAY without one); a later start
// asks it to come to the front, handing on the activation token it was started with
// (XDG_ACTIVATION_TOKEN, which a Wayland compositor asks for), and ends. On platforms without a display
// (offscreen) every start runs. Call once the application object exists.
//
// Returns true when this start is to run; false when the running program was asked to come to the
// front and this one is to end.
bool ClaimDisplay();
