#pragma once
// Full-screen windows keep their 800 x 600 composition in the middle of the window.
class QWidget;

// (outer - inner) / 2 rounded to the nearest integer, exact halves to the even neighbour; may be negative.
int CentreOffset(int outer, int inner);
// Places `control` by the rule within `window`: top first, then left.
void CentreControl(const QWidget* window, QWidget* control);
