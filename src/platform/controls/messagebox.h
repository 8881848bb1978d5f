#pragma once
// Plain modal message boxes and the default error box. Every box of the program goes through
// here, so tests can record them instead of waiting for a click.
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

// Tests install a handler that records the call (and answers it) instead of showing a box.
using TMessageBoxHandler = std::function<TMsgResult(const TMessageBoxCall&)>;
void SetMessageBoxHandler(TMessageBoxHandler handler);

// Where a box is shown: a window of its own, or drawn inside the stage (see messagebox.cpp for
// the window system that needs it). Auto decides by the window system; tests choose.
enum class TBoxPlace { Auto, Window, Stage };
void SetBoxPlace(TBoxPlace place);
