#pragma once
// The browser window. A placeholder until its own content arrives: its composition is centred, and a click closes it.
#include "platform/controls/form.h"

namespace Ui {
class TfrmMain;
}

class TfrmMain : public TForm {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;
    void FormCreate() override;

protected:
    void FormResize() override;
    void FormClose(TCloseAction& action) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Ui::TfrmMain* ui;
};

extern TfrmMain* frmMain;
