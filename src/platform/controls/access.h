#pragma once
// What assistive tools (screen readers, magnifiers) are told of our own controls, and where the
// keyboard is shown: a focus mark is drawn only while the reader works with the keys (a key pressed
// since the last mouse press), as a browser's focus-visible does.
#include <QColor>
#include <QString>

class QWidget;
class TTreeView;

namespace assist {
// The interfaces of the XP check box, the labels that act as buttons and the picture controls, and
// the watch over keys and mouse presses. Once, after the application object has been made.
void Install();
// Focus marks are shown: the last input was a key.
bool FocusVisible();
// `source` now says `text` (a caption line): its name changes, and a notification of `text` comes to
// show, which screen readers speak wherever the focus is (unless the focus has just gone to a control
// whose description says it).
void Announce(QWidget* source, const QString& text);
// `browser` (a web browser) shows a page whose text is `text`: assistive tools are offered it as text,
// to be read through.
void SetPageText(QWidget* browser, const QString& text);
// Enter and Space on a leaf of `tree` raise its OnClick, as a click on the leaf does; the current
// row's focus mark a frame in `colour`, on keyboard use only.
void ClickOnKeys(TTreeView* tree, const QColor& colour);
// `form` is covered by another (a viewer over it) or uncovered again: while covered it is not showing to
// assistive tools and shows them none of its controls.
void SetCovered(QWidget* form, bool covered);
// A frame in `colour` along the inside edge of `pane` while the keyboard focus is within it and
// focus marks are shown.
void MarkFocusWithin(QWidget* pane, const QColor& colour);
} // namespace assist
