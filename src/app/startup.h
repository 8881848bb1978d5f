#pragma once
// The process: creates every instance in its fixed order, then shows the four screens modally.
#include <QString>
#include <functional>

// Runs the whole program on an existing application object; returns the exit code (0).
// Everything it created is destroyed before it returns.
int RunKestrova();

// Tests observe the sequence: "create X" as X's creation begins (inside its creation handler's
// error scope, so an observer that throws acts as a failing handler), "show X" and "closed X".
using TStartupObserver = std::function<void(const QString& event)>;
void SetStartupObserver(TStartupObserver observer);
