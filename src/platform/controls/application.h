#pragma once
// The application object. It plays the toolkit's default error handler: an error that no handler
// caught is shown in the error box, and the program carries on.
#include "platform/errors/boxes.h"

#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Asks the program to end: once the screen on show has closed, no further screen is shown.
    static void Terminate() { FTerminated = true; }
    static bool Terminated() { return FTerminated; }
    // Each run of the window sequence starts with no such request.
    static void ResetTerminated() { FTerminated = false; }

private:
    static inline bool FTerminated = false;
};
