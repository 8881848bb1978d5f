/*
 * Runs the intro as a chain of stages on one form. FormCreate loads the pictures and sets how they
 * are revealed; FormShow starts the music and the PicShow2 transition, whose completion starts
 * PicShow1, whose completion shows PicShow3 and starts Timer1. The countdown's last tick and a
 * close from outside both end in StopIntro, which does its work once.
 */
#include "screens/frmfirst.h"

#include "browser/accessible.h"
#include "data/centring.h"
#include "data/pictures.h"
#include "music/mci.h"
#include "platform/picshow/picshow.h"
#include "ui_frmfirst.h"

#include <QTimer>

TfrmFirst* frmFirst = nullptr;
int GIntroTicks = 0;
const QString KIntroAlias = QStringLiteral("kfirst");

TfrmFirst::TfrmFirst(QWidget* parent) : TForm(parent), Timer1(new QTimer(this)), ui(new Ui::TfrmFirst) {
    ui->setupUi(this);
    SetAlignClient(true);
    setAccessibleName(KIntroScreenName);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmFirst::Timer1Timer);
}

TfrmFirst::~TfrmFirst() {
    delete ui;
}

void TfrmFirst::FormCreate() {
    LoadResourcePicture(QStringLiteral("firstbg"), ui->PicShow2->Picture());
    // The first frame shows it: its pixels decode while the other windows are made.
    if (TGraphic* first = ui->PicShow2->Picture()->Graphic()) first->PrepareImage();
    LoadResourcePicture(QStringLiteral("firstkavru"), ui->PicShow1->Picture());
    // Both stay hidden until their stage makes them visible, just before Execute.
    ui->PicShow1->setVisible(false);
    ui->PicShow3->setVisible(false);
    LoadResourcePicture(QStringLiteral("firsttop"), ui->PicShow3->Picture());
    ui->PicShow2->SetDelay(40);
    ui->PicShow2->SetStyle(30);
    ui->PicShow2->SetStep(4);
    ui->PicShow2->SetThreadPriority(TThreadPriority::tpHighest);
    ui->PicShow1->SetDelay(40);
    ui->PicShow1->SetStyle(16);
    ui->PicShow1->SetStep(4);
    ui->PicShow1->SetThreadPriority(TThreadPriority::tpHighest);
}

void TfrmFirst::FormResize() {
    CentreControl(this, ui->CenterPanel);
}

void TfrmFirst::FormShow() {
    {
        TMCI music;
        music.PlayFile(QStringLiteral("first.mid"), KIntroAlias);
    }
    ui->PicShow2->Execute();
    // A missing picture runs no transition and would never complete; its stage passes at once.
    if (!ui->PicShow2->Busy()) PicShow2Complete();
}

void TfrmFirst::PicShow2Complete() {
    // StopIntro leaves this null, so a completion arriving after the end starts nothing.
    if (!ui->PicShow1) return;
    ui->PicShow1->setVisible(true);
    ui->PicShow1->SetColor(Qt::black);
    ui->PicShow1->Execute();
    // As in FormShow: with no transition running, the countdown must be started from here.
    if (!ui->PicShow1->Busy()) PicShow1Complete();
}

void TfrmFirst::PicShow1Complete() {
    ui->PicShow3->setVisible(true);
    ui->PicShow3->Execute();
    Timer1->start();
}

void TfrmFirst::Timer1Timer() {
    ++GIntroTicks;
    // Ticks 1 to 4 only count; the fifth, five seconds after Timer1 started, ends the intro.
    if (GIntroTicks > 4) {
        Timer1->stop();
        FinishIntro();
    }
}

void TfrmFirst::FinishIntro() {
    // Stopped before closing, so a StopIntro call from FormClose finds FFinished set and returns.
    StopIntro();
    if (frmFirst) frmFirst->Close();
}

void TfrmFirst::FormClose(TCloseAction&) {
    // Closed by the window system before its end: the intro ends all the same, or its music and
    // countdown would run on under the next screen.
    StopIntro();
}

void TfrmFirst::StopIntro() {
    // Set before the teardown below, so the pictures are stopped and deleted only once.
    if (FFinished) return;
    FFinished = true;
    Timer1->stop();
    {
        TMCI music;
        music.CloseAlias(KIntroAlias);
    }
    if (ui->PicShow1) {
        ui->PicShow1->Stop();
        delete ui->PicShow1;
        ui->PicShow1 = nullptr;
    }
    if (ui->PicShow2) {
        ui->PicShow2->Stop();
        delete ui->PicShow2;
        ui->PicShow2 = nullptr;
    }
}
