#pragma once
// The intro screen: three pictures revealed one after another while "first.mid" plays, then a
// five-second countdown. It ends by itself; no click or key cuts it short.
#include "platform/controls/form.h"

class QTimer;
class TPicShow;

namespace Ui {
class TfrmFirst;
}

class TfrmFirst : public TForm {
    Q_OBJECT
public:
    explicit TfrmFirst(QWidget* parent = nullptr);
    ~TfrmFirst() override;
    void FormCreate() override;

    // The countdown; tests step it instead of waiting.
    QTimer* Timer1;

public Q_SLOTS:
    void PicShow2Complete();
    void PicShow1Complete();
    void Timer1Timer();

protected:
    void FormResize() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    void FinishIntro();
    void StopIntro();
    Ui::TfrmFirst* ui;
    bool FFinished = false;
};

extern TfrmFirst* frmFirst;
// Ticks of the countdown. Never reset: the intro is shown once per run.
extern int GIntroTicks;
// The intro music's alias.
extern const QString KIntroAlias;
