#pragma once
// The process: creates every instance in its fixed order, then shows the four screens modally.
#include <QString>
#include <functional>

class TfrmMain;
class Tfrmhtml;

// Who talks to whom: the browser window fills the document viewer's tree, loads its pages and opens
// it; the viewer steps the browser window's record through the browser's public handlers and returns
// to it. No other window reaches another; each reads and moves the data module's queries. Called
// once, before the browser window's creation handler (which fills the viewer's tree).
void ConnectWindows(TfrmMain* browser, Tfrmhtml* viewer);

// Runs the whole program on an existing application object; returns the exit code (0).
// Everything it created is destroyed before it returns.
int RunKestrova();

// Tests observe the sequence: "create X" as X's creation begins (inside its creation handler's
// error scope, so an observer that throws acts as a failing handler), "show X" and "closed X".
using TStartupObserver = std::function<void(const QString& event)>;
void SetStartupObserver(TStartupObserver observer);
