#pragma once
// Full-screen windows keep their 800 x 600 composition in the middle of the window.

// (outer - inner) / 2 rounded to the nearest integer, exact halves to the even neighbour; may be negative.
int CentreOffset(int outer, int inner);

// Places `control` by the rule within `window`: top first, then left. Any window and control with a
// width, a height and a place (the program's are widgets).
template <typename TWindow, typename TControl> void CentreControl(const TWindow* window, TControl* control) {
    const int top = CentreOffset(window->height(), control->height());
    control->move(control->x(), top);
    const int left = CentreOffset(window->width(), control->width());
    control->move(left, control->y());
}
