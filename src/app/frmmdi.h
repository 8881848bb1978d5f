#pragma once
// The backdrop: a multi-document frame with no documents, painted in clBtnText, filling the work
// area until the process ends. It is the stage every screen is shown in, so the desktop is never
// seen between two screens and the window system sees one window for the whole run.
#include <QMainWindow>

namespace Ui {
class Tfrmmdi;
}

class Tfrmmdi : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfrmmdi(QWidget* parent = nullptr);
    ~Tfrmmdi() override;
    void ShowFilled();

private:
    Ui::Tfrmmdi* ui;
};

extern Tfrmmdi* frmmdi;
