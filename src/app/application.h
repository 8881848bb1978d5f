#pragma once
// The application object. It plays the toolkit's default error handler: an error that no handler
// caught is shown in the error box, and the program carries on.
#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the error box for the exception being handled. Call from inside a catch block.
void HandleException();
