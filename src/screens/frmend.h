#pragma once
// The credits screen. A placeholder until its own content arrives: its composition is centred, and a click closes it.
#include "platform/controls/form.h"

namespace Ui {
class TfrmEnd;
}

class TfrmEnd : public TForm {
    Q_OBJECT
public:
    explicit TfrmEnd(QWidget* parent = nullptr);
    ~TfrmEnd() override;
    void FormCreate() override;

protected:
    void FormResize() override;
    void FormClose(TCloseAction& action) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Ui::TfrmEnd* ui;
};

extern TfrmEnd* frmEnd;
