#pragma once
// The intro screen. A placeholder until its own content arrives: its composition is centred, and a click closes it.
#include "platform/controls/form.h"

namespace Ui {
class TfrmFirst;
}

class TfrmFirst : public TForm {
    Q_OBJECT
public:
    explicit TfrmFirst(QWidget* parent = nullptr);
    ~TfrmFirst() override;
    void FormCreate() override;

protected:
    void FormResize() override;
    void FormClose(TCloseAction& action) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Ui::TfrmFirst* ui;
};

extern TfrmFirst* frmFirst;
