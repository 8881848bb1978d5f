#pragma once
// Where every message box of the program is asked for: plain boxes, the default error box and the
// error handler's box. Only the asking is here (no window toolkit): a box goes to the handler a test
// or a tool installed, or else to the presenter that puts it on the screen (the controls' message
// box, platform/controls/messagebox.h), or else, with neither, to the standard error stream.
#include <QString>
#include <functional>

enum class TMsgKind { Information, Error, OkCancel };
enum class TMsgResult { Ok, Cancel };

struct TMessageBoxCall {
    TMsgKind Kind;
    QString Caption;
    QString Text;
};

// The application title: caption of every box.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// A plain box with one OK button and the application title as caption.
void ShowMessage(const QString& text);
// The window toolkit's default error box: error icon, the message, OK.
void ShowErrorBox(const QString& message);
// An error box of a platform service of its own, under its own caption.
void ShowErrorBox(const QString& caption, const QString& message);
// A box with OK and Cancel; returns the button pressed.
TMsgResult ShowOkCancel(const QString& caption, const QString& text);

// Shows the error box for the exception being handled: the program's own error its message, any
// other its own words. Call from inside a catch block.
void HandleException();

// Tests install a handler that records the call (and answers it) instead of showing a box.
using TMessageBoxHandler = std::function<TMsgResult(const TMessageBoxCall&)>;
void SetMessageBoxHandler(TMessageBoxHandler handler);
// What shows a box on the screen when no handler is installed.
void SetMessageBoxPresenter(TMessageBoxHandler presenter);
