#pragma once
// The backdrop: a multi-document frame with no documents, painted in clBtnText, filling the work
// area behind every screen until the process ends.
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
    void FitToScreen();
    Ui::Tfrmmdi* ui;
};

extern Tfrmmdi* frmmdi;
