#pragma once
// The preface screen. A placeholder until its own content arrives: its composition is centred, and a click closes it.
#include "platform/controls/form.h"

namespace Ui {
class TfrmSplash;
}

class TfrmSplash : public TForm {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);
    ~TfrmSplash() override;
    void FormCreate() override;

protected:
    void FormResize() override;
    void FormClose(TCloseAction& action) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Ui::TfrmSplash* ui;
};

extern TfrmSplash* frmSplash;
